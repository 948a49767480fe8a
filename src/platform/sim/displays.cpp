/*
 * Answers monitor queries from the scenario as it stands at each call, reading it under the
 * machine's mutex and caching nothing, so a changed scenario shows at the next query.
 */
#include "platform/sim/displays.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {

std::expected<std::vector<DisplayId>, int> Displays::active_display_ids(std::size_t capacity) {
  std::lock_guard lock(machine_.mutex);
  if (machine_.scenario.display_list_error)
    return std::unexpected(*machine_.scenario.display_list_error);
  std::vector<DisplayId> ids;
  for (const auto& display : machine_.scenario.displays) {
    // A list longer than `capacity` is cut in scenario order without an error; a capacity of 0
    // gives an empty list.
    if (ids.size() == capacity) break;
    ids.push_back(display.id);
  }
  return ids;
}

DisplayId Displays::main_display_id() {
  std::lock_guard lock(machine_.mutex);
  for (const auto& display : machine_.scenario.displays) {
    if (display.main) return display.id;
  }
  // Reached when no display is flagged main; when several are, the first one wins.
  return 0;
}

Rect Displays::display_bounds(DisplayId id) {
  std::lock_guard lock(machine_.mutex);
  for (const auto& display : machine_.scenario.displays) {
    if (display.id == id) return display.bounds;
  }
  return Rect{};
}

}  // namespace olvy_os::platform::sim
