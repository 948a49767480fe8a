// olvy-simulated-tool: answers one run of `mdfind`, `codesign` or `osascript`
// as the simulated Mac would, so stand-in scripts of those names let the real
// process runner be tested end to end. Each run starts from the scenario: what
// one script changes in Safari is gone for the next.
//
//   olvy-simulated-tool mdfind|codesign|osascript [ARGUMENTS...]
//
// The machine is the scenario named by OLVY_SCENARIO, else the built-in one.
// Prints the tool's standard output and error and exits with its status.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/process_runner.hpp"
#include "platform/sim/simulated_mac.hpp"

namespace {

using namespace olvy_os;

// Anything else would go to the machine's real runner, which could find the
// stand-in script again on PATH.
class Refuse final : public platform::ProcessRunner {
 public:
  std::expected<platform::ProcessOutcome, std::string> run_process(
      const platform::ProcessRequest& request) override {
    return std::unexpected("olvy-simulated-tool answers only mdfind, codesign and osascript, not " +
                           request.program + ".");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: olvy-simulated-tool mdfind|codesign|osascript [ARGUMENTS...]\n";
    return 2;
  }
  auto scenario = platform::load_scenario_from_environment();
  if (!scenario) {
    std::cerr << "olvy-simulated-tool: " << scenario.error() << "\n";
    return 2;
  }
  platform::SimulatedMac mac(std::move(*scenario), std::make_unique<Refuse>());
  platform::ProcessRequest request;
  request.program = argv[1];
  for (int i = 2; i < argc; ++i) request.arguments.emplace_back(argv[i]);
  auto outcome = mac.processes().run_process(request);
  if (!outcome) {
    std::cerr << "olvy-simulated-tool: " << outcome.error() << "\n";
    return 127;
  }
  std::cout << outcome->standard_output << std::flush;
  std::cerr << outcome->standard_error << std::flush;
  return outcome->exit_code.value_or(1);
}
