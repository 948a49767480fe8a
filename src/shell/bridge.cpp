#include "shell/bridge.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "context/identity.hpp"
#include "context/origin.hpp"
#include "shell/json_text.hpp"

namespace olvy_os::shell::bridge {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Runs in the bridge world at document start, top frame only. Listeners on
// the page's document are shared between worlds; string details cross
// worlds unchanged, so all traffic is JSON text.
constexpr std::string_view script = R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.olvy;
  const deliver = (message) => {
    document.dispatchEvent(new CustomEvent('olvy:message', { detail: message }));
  };
  document.addEventListener('olvy:probe', (event) => event.preventDefault());
  document.addEventListener('olvy:call', (event) => {
    if (typeof event.detail !== 'string') return;
    // A handler with replies answers through the promise postMessage returns;
    // without, postMessage returns nothing and the answer is delivered.
    const reply = handler.postMessage(event.detail);
    if (reply && typeof reply.then === 'function') {
      reply.then((message) => { if (typeof message === 'string') deliver(message); }, () => {});
    }
  });
  document.addEventListener('olvy:window', () => {
    deliver(JSON.stringify({ kind: 'window', label: WINDOW_LABEL }));
  });
  Object.defineProperty(window, '__olvyBridge', {
    value: Object.freeze({ deliver }),
  });
})();
)js";

constexpr std::size_t max_id_bytes = 128;

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string dump(const ordered_json& value) {
  if (auto text = carried_text(value)) return std::string(*text);
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

bool usable_id(const json& id) {
  if (id.is_string()) return id.get_ref<const std::string&>().size() <= max_id_bytes;
  return id.is_number_unsigned() || (id.is_number_integer() && id.get<std::int64_t>() >= 0);
}

}  // namespace

std::string user_script(std::string_view window_label) {
  // The label goes in as a JSON string literal, which is also a script literal.
  const std::string literal = dump(ordered_json(std::string(window_label)));
  std::string out(script);
  constexpr std::string_view placeholder = "WINDOW_LABEL";
  out.replace(out.find(placeholder), placeholder.size(), literal);
  return out;
}

std::string cloud_url_script(std::string_view cloud_url) {
  // The address goes in as a JSON string literal, which is also a script literal.
  return fmt::format(
      "Object.defineProperty(window, '{}', {{ value: {}, writable: false, configurable: false }});",
      cloud_url_global, dump(ordered_json(std::string(cloud_url))));
}

bool offers_bridge(std::string_view window_label) {
  return context::is_app_window(window_label);
}

std::string app_page_pattern() {
  return std::string(context::app_origin) + "/*";
}

std::string origin_of(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string_view scheme = uri.substr(0, colon);
  bool scheme_ok = std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                   std::ranges::all_of(scheme, [](unsigned char c) {
                     return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                   });
  if (!scheme_ok || !uri.substr(colon + 1).starts_with("//")) return {};
  std::string_view rest = uri.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials are not part of an origin.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':') return {};
  return lower(scheme) + "://" + lower(authority);
}

bool opens_externally(std::string_view uri) {
  std::string head = lower(uri.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://") || head.starts_with("mailto:");
}

BoundedJson parse_bounded(std::string_view text) {
  BoundedJson out;
  // The keys of the two outer levels lead to what nests too deep. The reader
  // itself keeps its nesting on the heap; only the tree it builds is bounded.
  std::string outer_key;
  std::string inner_key;
  json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key) {
      if (depth == 1) {
        outer_key = parsed.get<std::string>();
        inner_key.clear();
      }
      if (depth == 2) inner_key = parsed.get<std::string>();
      return true;
    }
    bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || depth < max_nesting) return true;
    if (!out.too_deep_key) {
      out.too_deep_key = outer_key == "args" && !inner_key.empty() ? inner_key : outer_key;
    }
    return false;  // dropped: nothing below it is built
  };
  out.value = json::parse(text, keep, /*allow_exceptions=*/false);
  return out;
}

// The dispatcher's argument-error form, written here because the shell sits
// below the command layer; the bridge tests hold the two texts together.
std::string too_deep_sentence(std::string_view cmd, std::string_view key) {
  return fmt::format("invalid args `{}` for command `{}`: the value nests deeper than {} levels",
                     key, cmd, max_nesting);
}

std::expected<Request, BadRequest> parse_request(std::string_view text) {
  auto bounded = parse_bounded(text);
  json& message = bounded.value;
  if (!message.is_object()) {
    return std::unexpected(BadRequest{nullptr, "The page sent a call that is not a JSON object."});
  }
  json id = message.value("id", json());
  if (!usable_id(id)) {
    return std::unexpected(BadRequest{
        nullptr, "The page sent a call without a usable id (a short text or a whole number)."});
  }
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return std::unexpected(BadRequest{id, "The call names no command."});
  }
  if (bounded.too_deep_key) {
    return std::unexpected(BadRequest{
        id, too_deep_sentence(cmd->get_ref<const std::string&>(), *bounded.too_deep_key)});
  }
  json args = json::object();
  if (auto given = message.find("args"); given != message.end() && !given->is_null()) {
    args = std::move(*given);
  }
  if (!args.is_object()) {
    return std::unexpected(BadRequest{id, "The arguments of a call must be a JSON object."});
  }
  return Request{std::move(id), cmd->get<std::string>(), std::move(args)};
}

// Both messages are written as text around the dumped values: a message
// object would copy the whole value once more before dumping it.
std::string answer_message(const json& id, const std::expected<ordered_json, std::string>& result) {
  std::string id_text = id.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string body = result ? dump(*result) : dump(ordered_json(result.error()));
  std::string out;
  out.reserve(body.size() + id_text.size() + 40);
  out += R"({"kind":"answer","id":)";
  out += id_text;
  out += result ? R"(,"ok":true,"value":)" : R"(,"ok":false,"error":)";
  out += body;
  out += '}';
  return out;
}

std::string event_message(std::string_view event, const ordered_json& payload) {
  std::string name = dump(ordered_json(event));
  std::string body = dump(payload);
  std::string out;
  out.reserve(name.size() + body.size() + 32);
  out += R"({"kind":"event","event":)";
  out += name;
  out += R"(,"payload":)";
  out += body;
  out += '}';
  return out;
}

}  // namespace olvy_os::shell::bridge
