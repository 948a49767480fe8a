/*
 * Declares display queries that hold no display data of their own, only a reference to the machine
 * state, which must therefore outlive the object.
 */
#pragma once

#include "platform/displays.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// Monitors from the scenario's "displays".
class Displays final : public platform::Displays {
 public:
  explicit Displays(MachineState& machine) : machine_(machine) {}

  std::expected<std::vector<DisplayId>, int> active_display_ids(std::size_t capacity) override;
  DisplayId main_display_id() override;
  Rect display_bounds(DisplayId id) override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
