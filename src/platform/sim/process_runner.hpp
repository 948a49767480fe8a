#pragma once

#include <memory>

#include "platform/process_runner.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// `mdfind` and `codesign` answered from the scenario's bundles, `osascript` by
// the simulated Safari (safari.hpp), each run journalled; anything else goes to
// the fallback runner.
class ProcessRunner final : public platform::ProcessRunner {
 public:
  ProcessRunner(MachineState& machine, std::unique_ptr<platform::ProcessRunner> fallback)
      : machine_(machine), fallback_(std::move(fallback)) {}

  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override;

 private:
  MachineState& machine_;
  std::unique_ptr<platform::ProcessRunner> fallback_;
};

}  // namespace olvy_os::platform::sim
