#pragma once

#include "platform/permissions.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// A request shows a prompt (journalled) and, while the permission is not
// granted or not determined, applies the scenario's "permission_prompts" answer
// at once.
class Permissions final : public platform::Permissions {
 public:
  explicit Permissions(MachineState& machine) : machine_(machine) {}

  bool accessibility_trusted() override;
  bool request_accessibility_trust() override;
  bool screen_capture_allowed() override;
  bool request_screen_capture() override;
  int microphone_status() override;
  void request_microphone_access() override;
  int calendar_status() override;
  void request_calendar_access() override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
