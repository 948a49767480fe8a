/*
 * Assembles the program over a headless shell and a simulated machine, then drives it from the
 * test's thread. A call goes through the shell to the page-call handler, and its answer comes back
 * through a callback while pump_until runs the shell's pending work.
 */
#include "support/test_host.hpp"

#include <thread>

#include "main/dispatcher.hpp"
#include "shell/json_text.hpp"

namespace olvy_os::testing {

const context::AppContext& TestHost::shared_context() {
  static const context::AppContext built = context::build_context();
  return built;
}

TestHost::TestHost() : TestHost(platform::default_scenario()) {}

TestHost::TestHost(platform::Scenario scenario)
    : TestHost(std::move(scenario), platform::system_clock()) {}

// Members are built in declaration order, not list order: the shell and runtime come first, then
// the machine, then the assembly that uses them. The app is a reference into the assembly.
TestHost::TestHost(platform::Scenario scenario, platform::Clock& clock)
    : mac(std::make_unique<platform::SimulatedMac>(std::move(scenario))),
      machine(mac->services(clock)),
      assembly(shell, runtime, shared_context(), machine),
      app(assembly.app()) {
  // Cards wait for the set-up step; a test host stands for a host that ran it.
  assembly.state().mark_set_up();
  shell.on_call([this](shell::PageCall call) { main::handle_page_call(app, std::move(call)); });
}

TestHost::~TestHost() {
  runtime.shutdown();
}

command::CommandResult TestHost::call(const std::string& name, nlohmann::json args,
                                      const std::string& window, const std::string& origin,
                                      std::chrono::milliseconds limit) {
  std::optional<command::CommandResult> answer;
  shell.call(shell::PageCall{name, std::move(args), window, origin,
                             [&answer](command::CommandResult r) { answer = std::move(r); }});
  if (!pump_until([&] { return answer.has_value(); }, limit)) {
    return std::unexpected(std::string("test host: no answer in time"));
  }
  // An answer written as text reads as the value the page would parse.
  if (*answer) {
    // Text is parsed into an ordered value, so tests can compare fields and keep the key order as
    // written.
    if (auto text = shell::carried_text(**answer)) return nlohmann::ordered_json::parse(*text);
  }
  return std::move(*answer);
}

bool TestHost::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // zero limit. The thread sleeps only when no work was pending.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (shell.run_pending() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace olvy_os::testing
