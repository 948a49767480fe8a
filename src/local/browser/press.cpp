/*
 * Presses a control on Safari's page by name. native_press folds the label, takes a snapshot of
 * Safari's accessibility tree, cuts it down to the web areas' contents, lets best_pressable pick
 * one locator from those, and performs "AXPress" at it. Names are compared trimmed and lower-cased
 * on both sides, while messages keep the label as it was given. Each step that fails returns its
 * error before anything is pressed.
 */
#include "local/browser/press.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/indicator.hpp"
#include "local/apps.hpp"
#include "local/ax/live.hpp"
#include "local/browser/pages.hpp"
#include "local/jit/cards.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::browser {
namespace {

std::string folded(std::string_view name) {
  return text::to_lower(text::trim(name));
}

bool offers_press(const ax::AxElement& node) {
  return std::ranges::find(node.actions, "AXPress") != node.actions.end();
}

// Stops at a web area instead of descending into it, so one nested inside another is copied once,
// as part of the outer one's children. A node without a role is searched like any other container.
void collect_web_areas(std::span<const ax::AxElement> nodes, std::vector<ax::AxElement>& out) {
  for (const auto& node : nodes) {
    if (node.role == "AXWebArea") {
      out.insert(out.end(), node.children.begin(), node.children.end());
    } else {
      collect_web_areas(node.children, out);
    }
  }
}

}  // namespace

std::optional<std::string> ax_role_hint(std::string_view role, std::string_view tag,
                                        std::string_view type) {
  // The order of the tests decides mixed cases: the checkbox and radio types win over the tag, and
  // an "a" tag with role "button" gives "AXLink", since the tag is tested before that role.
  if (type == "checkbox" || role == "checkbox") return "AXCheckBox";
  if (type == "radio") return "AXRadioButton";
  if (role == "link") return "AXLink";
  if (role == "radio") return "AXRadioButton";
  if (tag == "a") return "AXLink";
  if (role == "button" || tag == "button") return "AXButton";
  if (type == "submit" || type == "button") return "AXButton";
  return std::nullopt;
}

void walk_pressable(std::span<const ax::AxElement> nodes,
                    const std::function<void(const ax::AxElement&)>& visit) {
  for (const auto& node : nodes) {
    if (!node.secure && offers_press(node) && !folded(node.name.value_or("")).empty()) visit(node);
    walk_pressable(node.children, visit);
  }
}

std::optional<std::string> best_pressable(std::span<const ax::AxElement> nodes,
                                          std::string_view wanted,
                                          const std::optional<std::string>& role_hint) {
  struct Best {
    int rank;
    std::size_t length;
    std::string locator;
  };
  std::optional<Best> best;
  walk_pressable(nodes, [&](const ax::AxElement& node) {
    const auto name = folded(node.name.value_or(""));
    const bool exact = name == wanted;
    // A partial match counts in either direction: for "sign in", both "sign in now" and "sign"
    // qualify. An empty `wanted` would match every name.
    if (!exact && name.find(wanted) == std::string::npos &&
        wanted.find(name) == std::string_view::npos)
      return;
    const bool role_match = role_hint && node.role && *node.role == *role_hint;
    // Ranks run from 0 to 3: an exact name is 0 with the hinted role and 1 without, a partial one
    // 2 or 3. An exact name of another role thus beats a partial one of the right role. With no
    // hint every node gets the extra 1, which leaves the order unchanged.
    const int rank = (exact ? 0 : 2) + (role_match ? 0 : 1);
    // Strict comparisons keep the earlier node on a full tie.
    if (!best || rank < best->rank || (rank == best->rank && name.size() < best->length))
      best = Best{rank, name.size(), node.locator};
  });
  if (!best) return std::nullopt;
  return best->locator;
}

std::vector<ax::AxElement> web_area_contents(std::span<const ax::AxElement> nodes) {
  std::vector<ax::AxElement> out;
  collect_web_areas(nodes, out);
  return out;
}

std::expected<std::string, std::string> native_press(const command::App& app,
                                                     const std::string& label,
                                                     const std::optional<std::string>& role_hint,
                                                     const std::optional<std::string>& actor) {
  const auto wanted = folded(label);
  // A blank label would match every name partially.
  if (wanted.empty())
    return std::unexpected(
        std::string("That control has no name to find it by in the accessibility tree."));
  if (auto trusted = jit::ensure_accessibility(app, "press a control in Safari"); !trusted)
    return std::unexpected(trusted.error());
  auto& machine = app.machine();
  auto safari = apps::find_app(machine.running_applications, safari_bundle_id);
  if (!safari) return std::unexpected(std::string("Safari is not running."));
  const bool web = ax::is_web_content_app(safari_bundle_id);
  auto snapshot = ax::live::snapshot_app_live(machine.accessibility, machine.permissions,
                                              safari->pid, web ? 40 : 0, web ? 2000 : 0);
  if (!snapshot) return std::unexpected(snapshot.error());
  // Only the page's own controls: a hostile page must not steer a trusted
  // press onto Safari's toolbar, a sheet or a permission prompt.
  auto page = web_area_contents(snapshot->elements);
  // best_pressable folds only the node names, so it must be given the folded `wanted`, not
  // `label`.
  auto locator = best_pressable(page, wanted, role_hint);
  if (!locator)
    return std::unexpected(
        fmt::format("Nothing named \"{}\" is pressable in Safari's accessibility tree.", label));
  // Declared outside the block so that the result outlives the indicator, which lasts only for the
  // press itself.
  std::expected<ax::AxElement, std::string> pressed;
  {
    act::DrivingIndicator indicator(app, fmt::format("Pressing \"{}\" in Safari", label), actor);
    pressed = ax::live::perform_at_locator_live(machine.accessibility, machine.permissions,
                                                safari->pid, *locator, "AXPress");
  }
  if (!pressed) return std::unexpected(pressed.error());
  // After a partial match this can differ from the label asked for.
  return pressed->name.value_or(label);
}

}  // namespace olvy_os::local::browser
