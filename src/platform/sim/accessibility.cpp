/*
 * Answers accessibility queries from scripted node trees held by the shared machine state.
 * application_element hands out the root reference of a process, and attribute values lead from
 * there to further nodes. Attribute and action calls check trust first, then the reference, then
 * the node's own data, so the earliest failing check decides the error. A successful action
 * changes no tree; it is only recorded in the journal.
 */
#include "platform/sim/accessibility.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {
namespace {

// The node behind a usable reference, or the error the system would give.
std::expected<const sim::AxNodeData*, AxError> usable(const AxRef& element) {
  // The order picks the error: a retired tree gives invalid_element even if its process is gone
  // too.
  if (!element) return std::unexpected(ax_error::illegal_argument);
  const auto* node = sim::node_of(element);
  if (node->tree->retired) return std::unexpected(ax_error::invalid_element);
  if (!node->tree->process_exists || node->unresponsive)
    return std::unexpected(ax_error::cannot_complete);
  return node;
}

// A missing attribute and one that is not text both become JSON null in the journal.
nlohmann::json text_attribute(const sim::AxNodeData& node, std::string_view name) {
  auto found = node.attributes.find(name);
  if (found == node.attributes.end()) return nullptr;
  if (const auto* text = std::get_if<std::string>(&found->second.data)) return *text;
  return nullptr;
}

}  // namespace

AxRef Accessibility::application_element(std::int32_t pid) {
  std::lock_guard lock(machine_.mutex);
  std::shared_ptr<sim::AxTree> tree;
  // A running process without a scripted tree gets a bare root, where attribute reads end in
  // attribute_unsupported. A pid that is not running still yields a reference, but reading through
  // it gives cannot_complete.
  bool running = machine_.app_with_pid(pid) != nullptr;
  if (auto found = machine_.trees.find(pid); running && found != machine_.trees.end()) {
    tree = found->second;
  } else {
    tree = sim::empty_ax_tree(pid, running);
  }
  return sim::reference_to(tree, *tree, 0);
}

std::expected<AxValue, AxError> Accessibility::attribute_value(const AxRef& element,
                                                               std::string_view name) {
  if (!machine_.accessibility_trusted()) return std::unexpected(ax_error::api_disabled);
  auto node = usable(element);
  if (!node) return std::unexpected(node.error());
  auto found = (*node)->attributes.find(name);
  if (found == (*node)->attributes.end()) return std::unexpected(ax_error::attribute_unsupported);
  // Absent and empty differ: a name the scenario leaves out is unsupported, one set to null has no
  // value.
  if (std::holds_alternative<std::monostate>(found->second.data))
    return std::unexpected(ax_error::no_value);
  return sim::to_ax_value(found->second, element.object(), *(*node)->tree);
}

std::expected<std::vector<AxValue>, AxError> Accessibility::action_names(const AxRef& element) {
  if (!machine_.accessibility_trusted()) return std::unexpected(ax_error::api_disabled);
  auto node = usable(element);
  if (!node) return std::unexpected(node.error());
  if ((*node)->actions_error) return std::unexpected(*(*node)->actions_error);
  std::vector<AxValue> names;
  for (const auto& action : (*node)->actions)
    names.push_back(sim::to_ax_value(action, element.object(), *(*node)->tree));
  return names;
}

AxError Accessibility::perform_action(const AxRef& element, std::string_view action) {
  if (!machine_.accessibility_trusted()) return ax_error::api_disabled;
  auto node = usable(element);
  if (!node) return node.error();
  const auto& data = **node;
  // Scripted errors win over the offered list, so an action can fail with a chosen code whether or
  // not it is offered.
  if (auto error = data.perform_errors.find(action); error != data.perform_errors.end())
    return error->second;
  bool offered = std::ranges::any_of(data.actions, [&](const sim::SimAxValue& offered_action) {
    const auto* name = std::get_if<std::string>(&offered_action.data);
    return name && *name == action;
  });
  if (!offered) return ax_error::action_unsupported;
  machine_.journal.record({{"kind", "ax_action"},
                           {"pid", data.tree->pid},
                           {"action", action},
                           {"id", data.id.empty() ? nlohmann::json() : nlohmann::json(data.id)},
                           {"role", text_attribute(data, "AXRole")},
                           {"title", text_attribute(data, "AXTitle")}});
  return ax_error::success;
}

AxError Accessibility::set_messaging_timeout(const AxRef& element, double seconds) {
  if (!element) return ax_error::illegal_argument;
  // Written as a negation so that NaN is refused along with negative numbers; 0 is accepted.
  if (!(seconds >= 0)) return ax_error::illegal_argument;
  const auto* node = sim::node_of(element);
  if (node->tree->retired) return ax_error::invalid_element;
  std::lock_guard lock(node->tree->timeouts_mutex);
  // Keyed by the node's address, so all references to the same node share one time-out; setting it
  // again replaces the old value.
  node->tree->messaging_timeouts[node] = seconds;
  return ax_error::success;
}

std::optional<double> Accessibility::messaging_timeout_of(const AxRef& element) const {
  if (!element) return std::nullopt;
  const auto* node = sim::node_of(element);
  std::lock_guard lock(node->tree->timeouts_mutex);
  auto found = node->tree->messaging_timeouts.find(node);
  if (found == node->tree->messaging_timeouts.end()) return std::nullopt;
  return found->second;
}

}  // namespace olvy_os::platform::sim
