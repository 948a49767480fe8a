/*
 * Times page calls sent through the headless shell to the app's installed handlers, once for a
 * command without arguments and once for one with a single argument. Shell, runtime, simulated
 * machine and app are built once, and the handlers installed, before the timed loop, so their cost
 * stays out of the figure.
 */
#include <benchmark/benchmark.h>

#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "context/origin.hpp"
#include "main/app.hpp"
#include "main/dispatcher.hpp"
#include "main/startup.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "platform/simulated_mac.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"

namespace {

using namespace olvy_os;

// A page call of a trivial sync command through the whole path: name lookup,
// caller check, argument reading, the handler and the answer.
void dispatch_sync_call(benchmark::State& state, const char* name, nlohmann::json args) {
  shell::HeadlessShell shell;
  runtime::Runtime runtime(1, 1);
  const context::AppContext built_context = context::build_context();
  platform::SimulatedMac mac(platform::default_scenario());
  const platform::Services machine = mac.services(platform::system_clock());
  main::App app(shell, runtime, built_context, machine);
  main::install_handlers(app);
  std::size_t answers = 0;
  for (auto _ : state) {
    shell.call(shell::PageCall{name, args, "main", std::string(context::app_origin),
                               [&answers](std::expected<nlohmann::ordered_json, std::string> r) {
                                 benchmark::DoNotOptimize(r);
                                 ++answers;
                               }});
  }
  // Nothing pumps the shell between the loop and this check, so each answer must have arrived by
  // the time its call returned. A lost or doubled answer fails the run.
  if (answers != static_cast<std::size_t>(state.iterations())) state.SkipWithError("unanswered call");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(dispatch_sync_call, no_arguments, "host_platform", nlohmann::json::object());
BENCHMARK_CAPTURE(dispatch_sync_call, one_argument, "set_watcher_paused", nlohmann::json{{"paused", true}});

}  // namespace
