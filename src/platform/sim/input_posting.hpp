#pragma once

#include "platform/input_posting.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// Posted events go into the journal; "event_creation_failures" refuses a kind.
class InputPosting final : public platform::InputPosting {
 public:
  explicit InputPosting(MachineState& machine) : machine_(machine) {}

  bool post_mouse(std::int32_t pid, const MouseEvent& event) override;
  bool post_scroll(std::int32_t pid, const ScrollEvent& event) override;
  bool post_key(std::int32_t pid, const KeyEvent& event) override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
