#pragma once

#include "platform/screen_capture.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// Each display's fill colour with the windows that carry a "fill" colour
// painted over it, back to front.
class ScreenCapture final : public platform::ScreenCapture {
 public:
  explicit ScreenCapture(MachineState& machine) : machine_(machine) {}

  std::optional<DisplayImage> capture_display(DisplayId id) override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
