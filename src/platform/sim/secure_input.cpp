/*
 * Answers from the shared scenario under the machine's mutex, which set_secure_input also takes.
 */
#include "platform/sim/secure_input.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {

bool SecureInput::secure_input_enabled() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.secure_input;
}

}  // namespace olvy_os::platform::sim
