#pragma once

#include "platform/window_list.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// The scenario's "windows", front to back, as the system lists them.
class WindowList final : public platform::WindowList {
 public:
  explicit WindowList(MachineState& machine) : machine_(machine) {}

  std::optional<std::vector<WindowDescription>> on_screen_windows() override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
