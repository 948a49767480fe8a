#pragma once

#include "platform/opener.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// Journals the target. A target listed in "open_failures" fails with its text;
// an application bundle's path launches that application (or brings it forward
// when it runs).
class Opener final : public platform::Opener {
 public:
  explicit Opener(MachineState& machine) : machine_(machine) {}

  std::expected<void, std::string> open(std::string_view target) override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
