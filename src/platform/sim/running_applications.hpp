#pragma once

#include "platform/running_applications.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// The scenario's "apps"; activating one brings it and its windows to the front
// (journalled).
class RunningApplications final : public platform::RunningApplications {
 public:
  explicit RunningApplications(MachineState& machine) : machine_(machine) {}

  std::vector<RunningApplication> running_applications() override;
  std::optional<RunningApplication> frontmost_application() override;
  std::optional<RunningApplication> application_with_pid(std::int32_t pid) override;
  bool activate_application(std::int32_t pid) override;
  std::int32_t own_pid() override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
