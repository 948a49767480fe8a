/*
 * Turns paths and raw bytes into text that can be shown or compared, without touching the file
 * system. Display text and the UTF-8 test rest on lossy_utf8, while containment and the last name
 * rest on the component list, so a change to either base reaches its users.
 */
#include "files/path_text.hpp"

#include <nlohmann/json.hpp>

namespace olvy_os::files {

std::string lossy_utf8(std::string_view bytes) {
  // The JSON writer already knows how to replace invalid sequences; one round
  // trip through it saves a hand-written decoder.
  const nlohmann::json value = std::string(bytes);
  // Without the replace handler, dump throws on invalid UTF-8.
  const std::string dumped = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto parsed = nlohmann::json::parse(dumped, nullptr, false);
  if (!parsed.is_string()) return {};
  return parsed.get<std::string>();
}

bool is_valid_utf8(std::string_view bytes) {
  // Valid text survives the round trip byte for byte, so any difference means a replacement.
  return lossy_utf8(bytes) == bytes;
}

std::string display_text(const std::filesystem::path& path) {
  return lossy_utf8(path.native());
}

std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    const std::string& name = part.native();
    // A trailing slash yields an empty last part.
    if (name.empty()) continue;
    if (name == "." && !parts.empty()) continue;
    parts.push_back(name);
  }
  return parts;
}

bool is_at_or_under(const std::filesystem::path& path, const std::filesystem::path& base) {
  const auto inner = components(path);
  const auto outer = components(base);
  // Also keeps `inner[i]` below in range.
  if (outer.size() > inner.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    if (inner[i] != outer[i]) return false;
  }
  return true;
}

std::optional<std::string> last_component(const std::filesystem::path& path) {
  const auto parts = components(path);
  if (parts.empty()) return std::nullopt;
  const std::string& last = parts.back();
  if (last == "/" || last == "." || last == "..") return std::nullopt;
  return last;
}

std::string unix_seconds_text(std::chrono::system_clock::time_point when) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  return seconds < 0 ? std::string("0") : std::to_string(seconds);
}

}  // namespace olvy_os::files
