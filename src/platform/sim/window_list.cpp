/*
 * Hands out a copy of the scenario's window list, taken under the machine's mutex.
 */
#include "platform/sim/window_list.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {

std::optional<std::vector<WindowDescription>> WindowList::on_screen_windows() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.windows;
}

}  // namespace olvy_os::platform::sim
