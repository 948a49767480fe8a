#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "local/apps.hpp"
#include "local/display_map.hpp"
#include "platform/geometry.hpp"

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
struct Services;
}

// Where a normalized point of a monitor lands: the monitor, the point in
// global display points and the application whose window is under it.
namespace olvy_os::local::pointer {

struct PointerTarget {
  apps::RunningApp app;
  display_map::DisplayInfo display;
  platform::Point point;
};

// The window-map part of the target, read afresh: the monitor (`monitor`
// blank or absent: the main display, else the first), the point, and the
// owner of the front-most window under it. Refuses when a window's position
// is unknown, the point is on the menu bar or on this host's own window, or
// the owner is not a running application. Asks nothing; any thread.
std::expected<PointerTarget, std::string> locate(const platform::Services& machine,
                                                 const std::optional<std::string>& monitor,
                                                 double nx, double ny);

// The whole target resolution: Accessibility (a card if needed), `locate`, the
// screen gate and the application grant for "{verb} {app name}" (a card if
// needed). Because a card may have kept the user a long time, the point is
// located again afterwards and must still be over the same process. Blocks
// while a card waits: blocking pool only.
std::expected<PointerTarget, std::string> resolve_pointer_target(
    const command::App& app, const std::optional<std::string>& monitor, std::string_view verb,
    double nx, double ny, const std::optional<std::string>& actor);

inline constexpr std::string_view out_of_range_text =
    "Click position out of range — coordinates must be within the monitor.";
inline constexpr std::string_view moved_text =
    "Nothing is at that point — the window may have moved. Look at the screen again.";
inline constexpr std::string_view changed_while_asking_text =
    "A different window is under that point now than when the user was asked, so nothing was "
    "driven. Look at the screen again.";

}  // namespace olvy_os::local::pointer
