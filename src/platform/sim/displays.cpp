#include "platform/sim/state.hpp"

namespace olvy_os::platform {

std::expected<std::vector<DisplayId>, int> SimulatedMac::active_display_ids(std::size_t capacity) {
  std::lock_guard lock(state_->mutex);
  if (state_->scenario.display_list_error)
    return std::unexpected(*state_->scenario.display_list_error);
  std::vector<DisplayId> ids;
  for (const auto& display : state_->scenario.displays) {
    if (ids.size() == capacity) break;
    ids.push_back(display.id);
  }
  return ids;
}

DisplayId SimulatedMac::main_display_id() {
  std::lock_guard lock(state_->mutex);
  for (const auto& display : state_->scenario.displays) {
    if (display.main) return display.id;
  }
  return 0;
}

Rect SimulatedMac::display_bounds(DisplayId id) {
  std::lock_guard lock(state_->mutex);
  for (const auto& display : state_->scenario.displays) {
    if (display.id == id) return display.bounds;
  }
  return Rect{};
}

std::optional<std::vector<WindowDescription>> SimulatedMac::on_screen_windows() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.windows;
}

}  // namespace olvy_os::platform
