#include "local/ax/ax.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "local/browser_js/js_str.hpp"

namespace olvy_os::local::ax {
namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// `put(key, value)` writes one key; the order is the serialised order.
template <typename Put>
void write_fields(const AxElement& e, Put put) {
  put("role", optional_json(e.role));
  put("subrole", optional_json(e.subrole));
  put("name", optional_json(e.name));
  put("value", optional_json(e.value));
  put("position", optional_json(e.position));
  put("size", optional_json(e.size));
  put("actions", Json(e.actions));
  Json children = Json::array();
  children.get_ref<Json::array_t&>().reserve(e.children.size());
  for (const auto& child : e.children) children.push_back(child);
  put("children", std::move(children));
  put("locator", Json(e.locator));
  put("secure", Json(e.secure));
}

bool is_secure_role(const std::optional<std::string>& text) {
  return text && (text->find("AXSecureTextField") != std::string::npos || *text == "Password");
}

bool is_plain_container(const std::optional<std::string>& role) {
  static constexpr std::array<std::string_view, 7> plain = {
      "AXGroup", "AXLayoutArea", "AXLayoutItem", "AXUnknown", "Group", "Pane", "Custom"};
  return role && std::ranges::find(plain, *role) != plain.end();
}

std::optional<std::string> read_name(AxNode& node) {
  if (auto title = node.text("AXTitle")) return title;
  return node.text("AXDescription");
}

// Walks `children` in order with `step`, stopping (and marking the walk
// truncated) once the node budget is spent; every child is released after its
// turn, the skipped ones with the list.
template <typename Step>
std::vector<AxElement> walk_children(std::vector<std::unique_ptr<AxNode>> children,
                                     const std::vector<std::size_t>& path, const WalkLimits& limits,
                                     WalkState& state, Step step) {
  std::vector<AxElement> out;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (state.node_count >= limits.max_nodes) {
      state.mark_truncated();
      break;
    }
    auto child_path = path;
    child_path.push_back(i);
    auto emitted = step(*children[i], child_path);
    children[i].reset();
    std::ranges::move(emitted, std::back_inserter(out));
  }
  return out;
}

// The JSON text writer: byte for byte what `Json::dump` writes with invalid
// UTF-8 replaced, as the bridge dumps answers.

// The length of the well-formed UTF-8 sequence starting at `at` (whose first
// byte is not ASCII), or 0 when it is ill-formed.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U;
  };
  const auto tail = [&](std::size_t i) { return byte(i) >= 0x80 && byte(i) <= 0xBF; };
  const unsigned lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return byte(1) >= low && byte(1) <= high && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return byte(1) >= low && byte(1) <= high && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

void put_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      // Rare: the library's own replacement, so the bytes match it exactly.
      out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
    i += length - 1;
  }
  // Well-formed text is escaped as the library does: quote, backslash, controls.
  browser_js::append_js_str(out, text);
}

void put_text(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    put_text(out, std::string_view(*text));
  } else {
    out += "null";
  }
}

void put_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The library's own shortest form ("100.0", "1e+16"), so the text is the same.
  std::array<char, 64> buffer{};
  const char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void put_pair(std::string& out, const std::optional<Pair>& pair) {
  if (!pair) {
    out += "null";
    return;
  }
  out.push_back('[');
  put_number(out, (*pair)[0]);
  out.push_back(',');
  put_number(out, (*pair)[1]);
  out.push_back(']');
}

void put_bool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

void put_element(std::string& out, const AxElement& e) {
  out += "{\"role\":";
  put_text(out, e.role);
  out += ",\"subrole\":";
  put_text(out, e.subrole);
  out += ",\"name\":";
  put_text(out, e.name);
  out += ",\"value\":";
  put_text(out, e.value);
  out += ",\"position\":";
  put_pair(out, e.position);
  out += ",\"size\":";
  put_pair(out, e.size);
  out += ",\"actions\":[";
  for (std::size_t i = 0; i < e.actions.size(); ++i) {
    if (i > 0) out.push_back(',');
    put_text(out, std::string_view(e.actions[i]));
  }
  out += "],\"children\":[";
  for (std::size_t i = 0; i < e.children.size(); ++i) {
    if (i > 0) out.push_back(',');
    put_element(out, e.children[i]);
  }
  out += "],\"locator\":";
  put_text(out, std::string_view(e.locator));
  out += ",\"secure\":";
  put_bool(out, e.secure);
  out.push_back('}');
}

}  // namespace

void append_json(std::string& out, const AxSnapshot& s) {
  // About what one element takes, so the text grows in few steps.
  out.reserve(out.size() + 256 + 200 * s.node_count);
  out += "{\"app\":{\"pid\":";
  fmt::format_to(std::back_inserter(out), "{}", s.app.pid);
  out += ",\"name\":";
  put_text(out, s.app.name);
  out += ",\"bundle_id\":";
  put_text(out, s.app.bundle_id);
  out += "},\"windows\":[";
  for (std::size_t i = 0; i < s.windows.size(); ++i) {
    const auto& w = s.windows[i];
    if (i > 0) out.push_back(',');
    out += "{\"title\":";
    put_text(out, w.title);
    out += ",\"role\":";
    put_text(out, w.role);
    out += ",\"focused\":";
    put_bool(out, w.focused);
    out += ",\"position\":";
    put_pair(out, w.position);
    out += ",\"size\":";
    put_pair(out, w.size);
    out.push_back('}');
  }
  out += "],\"elements\":[";
  for (std::size_t i = 0; i < s.elements.size(); ++i) {
    if (i > 0) out.push_back(',');
    put_element(out, s.elements[i]);
  }
  out += "],\"node_count\":";
  fmt::format_to(std::back_inserter(out), "{}", s.node_count);
  out += ",\"truncated\":";
  put_bool(out, s.truncated);
  out += ",\"truncation_reason\":";
  put_text(out, s.truncation_reason);
  out += ",\"note\":";
  put_text(out, s.note);
  out.push_back('}');
}

void append_json_text(std::string& out, std::string_view text) {
  put_text(out, text);
}

void append_json_number(std::string& out, double value) {
  put_number(out, value);
}

void to_json(Json& out, const AxElement& element) {
  out = Json::object();
  // Appended without the key look-ups of operator[] and with room for the ten
  // keys up front: a snapshot holds thousands of these.
  auto& fields = out.get_ref<Json::object_t&>();
  fields.reserve(10);
  write_fields(element,
               [&](const char* key, Json value) { fields.emplace_back(key, std::move(value)); });
}

void write_flat(Json& into, const AxElement& element) {
  write_fields(element, [&](const char* key, Json value) { into[key] = std::move(value); });
}

void to_json(Json& out, const AppInfo& info) {
  out = Json{{"pid", info.pid},
             {"name", optional_json(info.name)},
             {"bundle_id", optional_json(info.bundle_id)}};
}

void to_json(Json& out, const WindowInfo& info) {
  out = Json{{"title", optional_json(info.title)},
             {"role", optional_json(info.role)},
             {"focused", info.focused},
             {"position", optional_json(info.position)},
             {"size", optional_json(info.size)}};
}

void to_json(Json& out, const AxSnapshot& s) {
  out = Json::object();
  out["app"] = s.app;
  Json windows = Json::array();
  for (const auto& w : s.windows) windows.push_back(w);
  out["windows"] = std::move(windows);
  Json elements = Json::array();
  for (const auto& e : s.elements) elements.push_back(e);
  out["elements"] = std::move(elements);
  out["node_count"] = s.node_count;
  out["truncated"] = s.truncated;
  out["truncation_reason"] = optional_json(s.truncation_reason);
  out["note"] = optional_json(s.note);
}

void WalkState::mark_truncated() {
  truncated = true;
  if (!reason) reason = "max_nodes";
}

std::vector<AxElement> walk(AxNode& node, std::size_t depth, const std::vector<std::size_t>& path,
                            const WalkLimits& limits, WalkState& state, bool inherited_secure) {
  if (depth > limits.max_depth) {
    state.truncated = true;
    if (!state.reason) state.reason = "max_depth";
    return {};
  }
  if (state.node_count >= limits.max_nodes) {
    state.mark_truncated();
    return {};
  }
  if (!state.seen.insert(node.identity()).second) return {};

  auto role = node.text("AXRole");
  auto subrole = node.text("AXSubrole");
  auto name = read_name(node);
  auto value = node.text("AXValue");
  auto actions = node.actions();
  const bool secure = inherited_secure || is_secure_role(role) || is_secure_role(subrole);

  if (is_plain_container(role) && actions.empty() && !name && !value) {
    return walk_children(node.children(), path, limits, state,
                         [&](AxNode& child, const std::vector<std::size_t>& child_path) {
                           return walk(child, depth, child_path, limits, state, secure);
                         });
  }

  ++state.node_count;
  auto children = walk_children(node.children(), path, limits, state,
                                [&](AxNode& child, const std::vector<std::size_t>& child_path) {
                                  return walk(child, depth + 1, child_path, limits, state, secure);
                                });
  AxElement element;
  element.role = std::move(role);
  element.subrole = std::move(subrole);
  // Read again: the walk below may have taken long enough for it to change.
  element.name = read_name(node);
  if (!secure) element.value = std::move(value);
  element.position = node.position();
  element.size = node.size();
  element.actions = std::move(actions);
  element.children = std::move(children);
  element.locator =
      build_locator(element.role.value_or(""), element.name.value_or(""), std::span(path));
  element.secure = secure;
  std::vector<AxElement> out;
  out.push_back(std::move(element));
  return out;
}

AxSnapshot snapshot_root(AxNode& root, AppInfo app, std::vector<WindowInfo> windows,
                         const WalkLimits& limits) {
  WalkState state;
  AxSnapshot snapshot;
  snapshot.elements = walk(root, 0, {}, limits, state, false);
  if (state.truncated) {
    snapshot.note = state.reason;
  } else {
    const auto& elements = snapshot.elements;
    const bool bare = elements.size() == 1 && elements[0].actions.empty() && !elements[0].name &&
                      !elements[0].value && elements[0].children.empty() && !elements[0].secure;
    if (elements.empty() || bare) {
      snapshot.elements.clear();
      snapshot.note = std::string(no_tree_note);
    }
  }
  snapshot.app = std::move(app);
  snapshot.windows = std::move(windows);
  snapshot.node_count = state.node_count;
  snapshot.truncated = state.truncated;
  snapshot.truncation_reason = state.reason;
  return snapshot;
}

std::string build_locator(std::string_view role, std::string_view name,
                          std::span<const std::size_t> path) {
  return fmt::format("{}\t{}\t{}", role, name, fmt::join(path, "."));
}

std::optional<Locator> parse_locator(std::string_view text) {
  const auto first = text.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('\t', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Locator out;
  out.role = std::string(text.substr(0, first));
  if (second > first + 1) out.name = std::string(text.substr(first + 1, second - first - 1));
  std::string_view rest = text.substr(second + 1);
  if (rest.empty()) return out;
  while (true) {
    const auto dot = rest.find('.');
    std::string_view piece = rest.substr(0, dot);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty() || !std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
    if (ec != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    out.path.push_back(index);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return out;
}

bool is_web_content_app(std::string_view bundle_or_process) {
  std::string lower(bundle_or_process);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  static constexpr std::array<std::string_view, 27> exact = {
      "com.google.chrome",
      "com.google.chrome.beta",
      "com.google.chrome.dev",
      "com.google.chrome.canary",
      "org.chromium.chromium",
      "com.microsoft.edgemac",
      "com.microsoft.edgemac.beta",
      "com.brave.browser",
      "com.brave.browser.beta",
      "company.thebrowser.browser",
      "company.thebrowser.dia",
      "com.vivaldi.vivaldi",
      "com.operasoftware.opera",
      "com.operasoftware.operagx",
      "com.apple.safari",
      "com.apple.safaritechnologypreview",
      "org.mozilla.firefox",
      "org.mozilla.firefoxdeveloperedition",
      "arc",
      "brave",
      "opera",
      "chrome",
      "msedge",
      "vivaldi",
      "firefox",
      "opera_gx",
      "msedgewebview2",
  };
  if (std::ranges::find(exact, lower) != exact.end()) return true;
  return lower.find("chromium") != std::string::npos || lower.find("chrome") != std::string::npos ||
         lower.find("electron") != std::string::npos;
}

}  // namespace olvy_os::local::ax
