#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "local/ax/ax.hpp"

namespace olvy_os::command {
class App;
}

// Pressing a page control the way a user would, through Safari's
// accessibility tree, for pages that ignore scripted input. The page tells
// us only the control's label, role, tag and input type.
namespace olvy_os::local::browser {

// The accessibility role a page element of this role, tag and input type
// (lower-case, as the page scripts report them) shows as, when one is sure.
std::optional<std::string> ax_role_hint(std::string_view role, std::string_view tag,
                                        std::string_view type);

// Visits the nodes in pre-order and hands `visit` each one that can be
// pressed by name: not secure, offering "AXPress", with a non-blank name.
// The children of every node are visited, pressable or not.
void walk_pressable(std::span<const ax::AxElement> nodes,
                    const std::function<void(const ax::AxElement&)>& visit);

// The locator of the pressable node that best matches `wanted` (trimmed and
// lower-cased already): exact names before partial ones, the hinted role
// deciding within each, then the shortest name, then the first met.
std::optional<std::string> best_pressable(std::span<const ax::AxElement> nodes,
                                          std::string_view wanted,
                                          const std::optional<std::string>& role_hint);

// The contents of every outermost "AXWebArea" of the tree, in pre-order:
// the only nodes a page's label may lead a press to.
std::vector<ax::AxElement> web_area_contents(std::span<const ax::AxElement> nodes);

// Presses the control named `label` in Safari's page and answers the pressed
// node's name, or the label when it has none. May wait on the Accessibility
// card and on Safari: blocking pool only.
std::expected<std::string, std::string> native_press(const command::App& app,
                                                     const std::string& label,
                                                     const std::optional<std::string>& role_hint,
                                                     const std::optional<std::string>& actor);

}  // namespace olvy_os::local::browser
