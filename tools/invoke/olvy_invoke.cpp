// olvy-invoke: runs commands against the host's dispatcher with the headless
// shell and prints every answer and event as a JSON line.
//
//   olvy-invoke [--scenario FILE] [--timeout SECONDS] [--card-timeout SECONDS] [--setup] < lines
//
// --setup runs the host's set-up step (workspace folders, file watcher ...)
// before the first input line.
//
// Input, one JSON object per line:
//   {"cmd": NAME, "args": {...}, "window": "main", "origin": "olvy://localhost"}
//   {"sleep_ms": N}
//   {"respond": {"kind": K, "allow": B}}: waits for an open consent card of
//     kind K and answers it through local_grant_request_respond
//   {"await_card": K}: waits for an open consent card of kind K, unanswered
//   {"await_watch": {"changes_seen": N}}: waits until the screen watch has seen
//     N changes; {"await_watch": {"active": false}}: until no watch runs
//   {"dialog": {"path": P}}: waits for an open file chooser and answers the
//     oldest with P; {"dialog": {"paths": [P, ...]}} with several (an open
//     chooser that allows several); {"dialog": {"cancel": true}} cancels it
//   {"scenario": {...}}: replaces those sections of the simulated machine at
//     once (permissions, windows, fills ...); a refused one is a bad line
// Output: {"seq": N, "cmd": NAME, "ok": VALUE} or {..., "err": TEXT} per call,
// {"event": NAME, "payload": VALUE} per event, {"journal": ENTRY} per input
// event posted to or address opened on the simulated machine. Exits 0 when input has ended and
// every call is answered, 1 on time-out, 2 on bad usage or bad input lines.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "invoke/invoke_session.hpp"
#include "local/jit/registry.hpp"
#include "main/host.hpp"
#include "main/setup.hpp"
#include "main/startup.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"

namespace {

using namespace olvy_os;

struct Options {
  double timeout_seconds = 30;
  std::optional<std::string> scenario;
  bool setup = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--setup") {
      options.setup = true;
    } else if (arg == "--scenario" && i + 1 < argc) {
      options.scenario = argv[++i];
    } else if (arg == "--card-timeout" && i + 1 < argc) {
      char* end = nullptr;
      double seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || seconds <= 0) return std::nullopt;
      auto card = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
      local::jit::set_timeouts(card, card);
    } else if (arg == "--timeout" && i + 1 < argc) {
      char* end = nullptr;
      options.timeout_seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || options.timeout_seconds <= 0) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: olvy-invoke [--scenario FILE] [--timeout SECONDS] [--card-timeout "
                 "SECONDS] [--setup] < lines\n";
    return 2;
  }
  auto mac = options->scenario ? platform::SimulatedMac::from_file(*options->scenario)
                               : platform::SimulatedMac::from_environment();
  if (!mac) {
    std::cerr << "olvy-invoke: " << mac.error() << "\n";
    return 2;
  }
  platform::Services machine = (*mac)->services(platform::system_clock());

  shell::HeadlessShell shell;
  for (auto facility : main::facility_order) shell.register_facility(facility);
  runtime::Runtime runtime;
  const context::AppContext built_context = context::build_context();
  main::Host host(shell, runtime, built_context, machine);
  command::App& app = host.app();
  main::install_handlers(app);
  host.state().mark_set_up();  // consent cards are raised as the running host would
  shell::WindowConfig window;
  window.label = std::string(context::main_window_label);
  window.url = "index.html";
  (void)shell.create_window(window);

  tools::InvokeSession session(app, shell, std::cout);
  if (options->setup) {
    if (auto ready = main::app_setup(app); !ready) {
      std::cerr << "olvy-invoke: set-up failed: " << ready.error() << "\n";
      return 2;
    }
  }
  session.on_scenario([&mac](const nlohmann::json& partial) { return (*mac)->apply(partial); });
  // Entries arrive on the thread that posted them; printing stays on the main
  // thread, after whatever was printed before.
  (*mac)->journal().subscribe([&shell, &session](const platform::Journal::Entry& entry) {
    nlohmann::ordered_json line;
    line["journal"] = entry;
    shell.post([&session, line = std::move(line)] { session.print(line); });
  });

  std::thread reader([&session] {
    std::string line;
    while (std::getline(std::cin, line)) session.take_line(line);
    session.input_ended();
  });
  reader.detach();  // a reader blocked on input must not hold up a time-out

  std::thread watchdog([&shell, seconds = options->timeout_seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    shell.post([&shell, seconds] {
      std::cerr << fmt::format("olvy-invoke: timed out after {} s.\n", seconds);
      shell.exit(1);
    });
  });
  watchdog.detach();

  int code = shell.run();
  std::cout.flush();
  // Threads still waiting for the user would hold up an orderly shutdown.
  std::_Exit(code == 0 && session.invalid_lines() > 0 ? 2 : code);
}
