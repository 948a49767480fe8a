#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The page bridge's protocol, shared by the window shell and its tests.
//
// The bridge lives in a script world of its own, so a page's scripts never see
// the message handler. A user script, injected only into the top frame of the
// app's own pages, connects that world to the page through document events
// whose details are JSON text:
//   page -> host   "olvy:call"     {"id": "<id>", "cmd": "<name>", "args": {...}}
//   host -> page   "olvy:message"  {"kind": "answer", "id": "<id>", "ok": true, "value": ...}
//                                  {"kind": "answer", "id": "<id>", "ok": false, "error": "..."}
//                                  {"kind": "event", "event": "<name>", "payload": ...}
//   presence       "olvy:probe"    a cancelable event the bridge cancels
// The host hands a message to the page as a function argument, never as
// script text. Where WebKit's handler can reply, an answer instead settles the
// promise of the call's own postMessage with the same JSON text; events are
// always handed over as arguments.
namespace olvy_os::shell::bridge {

// The script-message handler's name and the script world it lives in.
inline constexpr std::string_view handler_name = "olvy";
inline constexpr std::string_view world_name = "olvy-bridge";

// The function the host calls in the bridge world with one argument,
// `message`, holding the JSON text of a host-to-page message.
inline constexpr std::string_view deliver_function = "window.__olvyBridge.deliver(message);";

// The user script that sets up the bridge world in a page of the window
// `window_label`. The page reads the label by dispatching "olvy:window"; the
// bridge answers at once with an "olvy:message" {"kind": "window", "label"}.
std::string user_script(std::string_view window_label);

// The page's own global that holds the run's cloud origin (a string).
inline constexpr std::string_view cloud_url_global = "__OLVY_CLOUD_URL__";

// The user script, run in the page's own world before any script of the page,
// that gives the page the run's cloud origin as a read-only global.
std::string cloud_url_script(std::string_view cloud_url);

// True for the windows whose pages may get the bridge: "main" and "detached-*".
bool offers_bridge(std::string_view window_label);

// The URL pattern of the pages that get the bridge: the app's own origin.
std::string app_page_pattern();

// The origin of an absolute address ("olvy://localhost/index.html" ->
// "olvy://localhost"), scheme and host in lower case; empty when the address
// has no host (about:blank, data: and the like).
std::string origin_of(std::string_view uri);

// True for the addresses that a link opening a new window hands to the
// system opener: http, https and mailto.
bool opens_externally(std::string_view uri);

// One call from a page. `id` is echoed in the answer: a string of at most
// 128 bytes or a non-negative integer.
struct Request {
  nlohmann::json id;
  std::string cmd;
  nlohmann::json args;  // always an object
};

// Why a message is not a request. `id` is set when the message carried a
// usable id, so the page can still be told.
struct BadRequest {
  nlohmann::json id;  // null when there is none
  std::string sentence;
};

// A call refused because it nests deeper than this many levels (the message
// itself is level one) is answered with the argument error of its command.
inline constexpr int max_nesting = 64;

// JSON text read without ever building a value nested deeper than
// max_nesting, so nothing later copies or frees a deep value recursively.
struct BoundedJson {
  nlohmann::json value;  // discarded when the text is not JSON
  // Set when something nested too deep and was dropped: the top-level key it
  // lay under, or under "args" the argument's key.
  std::optional<std::string> too_deep_key;
};
BoundedJson parse_bounded(std::string_view text);

// The argument error for a call of `cmd` whose argument `key` nests too deep.
std::string too_deep_sentence(std::string_view cmd, std::string_view key);

std::expected<Request, BadRequest> parse_request(std::string_view text);

// The JSON text of an answer or an event. Strings that are not valid UTF-8
// are written with replacement characters rather than failing.
std::string answer_message(const nlohmann::json& id,
                           const std::expected<nlohmann::ordered_json, std::string>& result);
std::string event_message(std::string_view event, const nlohmann::ordered_json& payload);

}  // namespace olvy_os::shell::bridge
