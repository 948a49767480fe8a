#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "command/app.hpp"
#include "command/context.hpp"
#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "context/origin.hpp"
#include "main/host.hpp"
#include "platform/services.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"

namespace olvy_os::testing {

// A host without a window: the headless shell, a small runtime and the
// program assembled over them, with state of its own (driving gate, consent
// registry, ...). Its set-up counts as done. The test's thread is the main
// thread.
class TestHost {
 public:
  // A host over the built-in scenario, or over `scenario`.
  TestHost();
  explicit TestHost(platform::Scenario scenario);
  // The same over `clock` (a ManualClock for timed rules); it must outlive the host.
  TestHost(platform::Scenario scenario, platform::Clock& clock);
  // Joins the runtime first, so no task outlives the state it uses.
  ~TestHost();

  // Calls a command as a page of the app's own origin would and runs the main
  // loop until it is answered (at most `limit`).
  command::CommandResult call(const std::string& name,
                              nlohmann::json args = nlohmann::json::object(),
                              const std::string& window = "main",
                              const std::string& origin = std::string(context::app_origin),
                              std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Runs the main loop until `done` holds or `limit` passes; true when it held.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

  shell::HeadlessShell shell;
  runtime::Runtime runtime{2, 16};
  std::unique_ptr<platform::SimulatedMac> mac;
  platform::Services machine;
  main::Host assembly;  // fresh per-process state for each test's host
  command::App& app;

  // The compiled-in context, built once per test program.
  static const context::AppContext& shared_context();
};

}  // namespace olvy_os::testing
