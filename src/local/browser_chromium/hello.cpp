/*
 * Judges a connection before it is linked: the prefix of its origin, then its first message,
 * parsed without exceptions so that malformed text ends as an empty result.
 */
#include "local/browser_chromium/hello.hpp"

#include <nlohmann/json.hpp>

namespace olvy_os::local::browser_chromium {
namespace {

constexpr std::string_view extension_origin = "chrome-extension://";

std::optional<std::string_view> string_member(const nlohmann::json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || !it->is_string()) return std::nullopt;
  // The view points into `message`; read_hello copies the code out before its `message` goes.
  return std::string_view(it->get_ref<const std::string&>());
}

}  // namespace

bool from_extension(std::string_view origin) {
  return origin.starts_with(extension_origin);
}

std::optional<Hello> read_hello(std::string_view text) {
  const auto message = nlohmann::json::parse(text, nullptr, false, false);
  // A failed parse is no object either.
  if (!message.is_object() || string_member(message, "op") != "hello") return std::nullopt;
  const auto code = string_member(message, "code");
  if (!code) return std::nullopt;
  return Hello{std::string(*code), parse_browser_kind(string_member(message, "browser"))};
}

}  // namespace olvy_os::local::browser_chromium
