#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/apps.hpp"
#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/running_applications.hpp"
#include "platform/window_list.hpp"

// The monitors numbered left to right, free-text monitor names, the on-screen
// windows front to back, and the applications per monitor. Holds no state:
// every call reads the window server afresh. All functions are safe on any
// thread and make only synchronous queries.
namespace olvy_os::local::display_map {

// Global display points: origin at the main display's top-left, y downward.
using Rect = platform::Rect;

struct DisplayInfo {
  std::string label;      // e.g. "monitor 2 (right, main)"
  std::size_t index = 0;  // 1-based, left to right
  Rect bounds;
  std::uint32_t id = 0;
  bool is_main = false;
  friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

struct WindowRec {
  std::optional<Rect> bounds;  // absent when the window server gave none that can be read
  std::int64_t pid = 0;
  std::int64_t layer = 0;  // 0 ordinary; 24 and 25 the menu bar
  friend bool operator==(const WindowRec&, const WindowRec&) = default;
};

// The most displays that are enumerated.
inline constexpr std::size_t max_displays = 16;

// The on-screen windows front to back; entries without a readable layer or
// owner are left out, unreadable bounds leave `bounds` absent. Empty when the
// window server gives nothing.
std::vector<WindowRec> window_list(platform::WindowList& windows);

// The same reading over descriptions already fetched.
std::vector<WindowRec> parse_window_list(
    const std::vector<platform::WindowDescription>& descriptions);

// The active displays (at most 16) in left-to-right order with their labels;
// empty on any error.
std::vector<DisplayInfo> active_displays(platform::Displays& displays);

// Whether the display with bounds `a` comes before the one with bounds `b`:
// ascending x, then ascending y; coordinates that cannot be ordered (not a
// number) count as equal.
bool left_to_right(const Rect& a, const Rect& b);

// "monitor 1", "monitor 1 (left, main)", "monitor 2 (middle)", "monitor 3 (main)" …
std::string display_label(std::size_t position, std::size_t count, bool is_main);

// The 1-based index of the display a phrase names ("2", "#2", "left", "the
// main screen", "middle" …), or a sentence for the model saying why it names
// none. Callers pass a phrase that is not blank.
std::expected<std::size_t, std::string> resolve_monitor(std::string_view phrase,
                                                        const std::vector<DisplayInfo>& displays);

using AppsOnDisplay = std::pair<DisplayInfo, std::vector<apps::RunningApp>>;

// Every active display, left to right, with the applications whose ordinary
// windows mostly lie on it, front to back by their front-most such window.
// Windows of `leave_out` and of this app are not counted.
std::vector<AppsOnDisplay> apps_by_display(platform::Displays& displays,
                                           platform::WindowList& windows,
                                           platform::RunningApplications& system,
                                           std::int64_t leave_out);

}  // namespace olvy_os::local::display_map
