#include "local/ax/live.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

namespace olvy_os::local::ax::live {
namespace {

using platform::AxRef;
using platform::AxValue;

constexpr double app_messaging_timeout_seconds = 2.0;
constexpr WalkLimits default_limits{12, 500};
// Describing the one resolved node before pressing it.
constexpr WalkLimits resolved_limits{1, 64};

bool exact_nonzero_int32(double number) {
  if (!std::isfinite(number) || number != std::trunc(number)) return false;
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  return number != 0;
}

void append_elements(const std::optional<AxValue>& value, std::vector<AxRef>& out,
                     std::unordered_set<AxRef, platform::AxRefHash>& seen) {
  if (!value) return;
  const auto* list = std::get_if<AxValue::List>(&value->data);
  if (!list) return;
  for (const auto& item : *list) {
    const auto* ref = std::get_if<AxRef>(&item.data);
    if (ref && *ref && seen.insert(*ref).second) out.push_back(*ref);
  }
}

}  // namespace

std::optional<AxValue> attr_value(platform::Accessibility& ax, const AxRef& element,
                                  std::string_view attribute) {
  auto value = ax.attribute_value(element, attribute);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<std::string> attr_string(platform::Accessibility& ax, const AxRef& element,
                                       std::string_view attribute) {
  auto value = attr_value(ax, element, attribute);
  if (!value) return std::nullopt;
  if (auto* text = std::get_if<std::string>(&value->data)) return std::move(*text);
  return std::nullopt;
}

std::optional<bool> attr_bool(platform::Accessibility& ax, const AxRef& element,
                              std::string_view attribute) {
  auto value = attr_value(ax, element, attribute);
  if (!value) return std::nullopt;
  if (const auto* flag = std::get_if<bool>(&value->data)) return *flag;
  if (const auto* whole = std::get_if<std::int64_t>(&value->data)) {
    return *whole != 0 && *whole >= std::numeric_limits<std::int32_t>::min() &&
           *whole <= std::numeric_limits<std::int32_t>::max();
  }
  if (const auto* real = std::get_if<double>(&value->data)) return exact_nonzero_int32(*real);
  return std::nullopt;
}

std::optional<Pair> attr_point(platform::Accessibility& ax, const AxRef& element) {
  auto value = attr_value(ax, element, "AXPosition");
  if (!value) return std::nullopt;
  if (const auto* point = std::get_if<platform::AxPoint>(&value->data)) {
    return Pair{point->x, point->y};
  }
  return std::nullopt;
}

std::optional<Pair> attr_size(platform::Accessibility& ax, const AxRef& element) {
  auto value = attr_value(ax, element, "AXSize");
  if (!value) return std::nullopt;
  if (const auto* size = std::get_if<platform::AxSize>(&value->data)) return Pair{size->w, size->h};
  return std::nullopt;
}

std::vector<AxLiveNode> AxLiveNode::live_children() {
  std::vector<AxRef> refs;
  std::unordered_set<AxRef, platform::AxRefHash> seen;
  append_elements(attr_value(*ax_, element_, "AXChildren"), refs, seen);
  append_elements(attr_value(*ax_, element_, "AXWindows"), refs, seen);
  if (auto main = attr_value(*ax_, element_, "AXMainWindow")) {
    const auto* ref = std::get_if<AxRef>(&main->data);
    if (ref && *ref && seen.insert(*ref).second) refs.push_back(*ref);
  }
  std::vector<AxLiveNode> out;
  out.reserve(refs.size());
  for (auto& ref : refs) out.emplace_back(*ax_, std::move(ref));
  return out;
}

std::uintptr_t AxLiveNode::identity() const {
  return reinterpret_cast<std::uintptr_t>(element_.identity());
}

std::optional<std::string> AxLiveNode::text(std::string_view attribute) {
  return attr_string(*ax_, element_, attribute);
}

std::vector<std::string> AxLiveNode::actions() {
  auto names = ax_->action_names(element_);
  if (!names) return {};
  std::vector<std::string> out;
  for (auto& name : *names) {
    if (auto* text = std::get_if<std::string>(&name.data)) out.push_back(std::move(*text));
  }
  return out;
}

std::vector<std::unique_ptr<AxNode>> AxLiveNode::children() {
  std::vector<std::unique_ptr<AxNode>> out;
  for (auto& child : live_children()) out.push_back(std::make_unique<AxLiveNode>(std::move(child)));
  return out;
}

std::optional<Pair> AxLiveNode::position() {
  return attr_point(*ax_, element_);
}

std::optional<Pair> AxLiveNode::size() {
  return attr_size(*ax_, element_);
}

std::expected<AxSnapshot, std::string> snapshot_app_live(platform::Accessibility& ax,
                                                         platform::Permissions& permissions,
                                                         std::int64_t pid, std::size_t max_depth,
                                                         std::size_t max_nodes) {
  if (!permissions.accessibility_trusted()) return std::unexpected(std::string(not_trusted_text));
  AxLiveNode root(ax, ax.application_element(static_cast<std::int32_t>(pid)));
  // A hung application then costs at most this long per request.
  (void)ax.set_messaging_timeout(root.element(), app_messaging_timeout_seconds);

  AppInfo app{pid, attr_string(ax, root.element(), "AXTitle"), std::nullopt};
  std::vector<WindowInfo> windows;
  if (auto listed = attr_value(ax, root.element(), "AXWindows")) {
    if (const auto* list = std::get_if<AxValue::List>(&listed->data)) {
      for (const auto& item : *list) {
        const auto* window = std::get_if<AxRef>(&item.data);
        if (!window || !*window) continue;
        WindowInfo info;
        info.title = attr_string(ax, *window, "AXTitle");
        info.role = attr_string(ax, *window, "AXRole");
        info.focused = attr_bool(ax, *window, "AXMain").value_or(false) ||
                       attr_bool(ax, *window, "AXFocused").value_or(false);
        info.position = attr_point(ax, *window);
        info.size = attr_size(ax, *window);
        windows.push_back(std::move(info));
      }
    }
  }
  const WalkLimits limits{max_depth == 0 ? default_limits.max_depth : max_depth,
                          max_nodes == 0 ? default_limits.max_nodes : max_nodes};
  return snapshot_root(root, std::move(app), std::move(windows), limits);
}

std::expected<AxElement, std::string> perform_at_locator_live(platform::Accessibility& ax,
                                                              platform::Permissions& permissions,
                                                              std::int64_t pid,
                                                              std::string_view locator,
                                                              std::string_view action) {
  // Only the path picks the element; the role and name it carries are not compared.
  const auto parsed = parse_locator(locator);
  if (!parsed) return std::unexpected(std::string("Malformed locator."));
  if (!permissions.accessibility_trusted()) return std::unexpected(std::string(not_trusted_text));

  AxLiveNode current(ax, ax.application_element(static_cast<std::int32_t>(pid)));
  for (std::size_t step = 0; step < parsed->path.size(); ++step) {
    const auto index = parsed->path[step];
    auto children = current.live_children();
    if (index >= children.size()) {
      return std::unexpected(
          fmt::format("Locator path broke at depth {} (index {}).", step, index));
    }
    current = std::move(children[index]);
  }

  WalkState state;
  auto described = walk(current, 0, {}, resolved_limits, state, false);
  if (described.empty()) return std::unexpected(std::string("Resolved node produced no element."));
  AxElement element = std::move(described.back());

  if (element.secure) {
    return std::unexpected(
        std::string("That control is a secure field — it is never pressed or filled."));
  }
  if (std::ranges::find(element.actions, action) != element.actions.end()) {
    if (const auto error = ax.perform_action(current.element(), action);
        error != platform::ax_error::success) {
      return std::unexpected(fmt::format("macOS refused the action (AXError({})).", error));
    }
    return element;
  }
  return std::unexpected(fmt::format("\"{}\" does not support that action — its actions are: {}.",
                                     element.name.value_or("that element"),
                                     element.actions.empty()
                                         ? std::string("none")
                                         : fmt::format("{}", fmt::join(element.actions, ", "))));
}

bool ax_request_trust_live(platform::Permissions& permissions) {
  return permissions.request_accessibility_trust();
}

}  // namespace olvy_os::local::ax::live
