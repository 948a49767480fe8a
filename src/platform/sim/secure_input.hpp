/*
 * A backend that holds no state of its own: it borrows the machine's, which must therefore outlive
 * it.
 */
#pragma once

#include "platform/secure_input.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// The scenario's "secure_input" flag.
class SecureInput final : public platform::SecureInput {
 public:
  explicit SecureInput(MachineState& machine) : machine_(machine) {}

  bool secure_input_enabled() override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
