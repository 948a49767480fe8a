#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace olvy_os::platform {

// One window as the window server describes it: a property list that may lack
// any key or hold a value of an unexpected type, or may not be a dictionary at
// all. Callers decide what a malformed entry means. The keys callers read:
namespace window_keys {
inline constexpr std::string_view owner_pid = "pid";  // number
inline constexpr std::string_view layer = "layer";    // number; 0 ordinary, 24/25 menu bar
inline constexpr std::string_view bounds = "bounds";  // dictionary {x, y, w, h} in global points
}  // namespace window_keys

using WindowDescription = nlohmann::json;

class WindowList {
 public:
  virtual ~WindowList() = default;

  // The descriptions of the windows on screen, desktop elements left out, in the
  // window server's order (front to back). nullopt when the server gives no
  // list at all. Any thread.
  virtual std::optional<std::vector<WindowDescription>> on_screen_windows() = 0;
};

}  // namespace olvy_os::platform
