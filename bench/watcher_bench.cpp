#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "context/app_context.hpp"
#include "main/host.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"
#include "workspace/watcher.hpp"

namespace {

using namespace olvy_os;
using Clock = std::chrono::steady_clock;

void write_note(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// A save in the knowledge folder until its event reaches the page (the emit
// on the headless shell), less the half second of quiet the watcher waits for.
void knowledge_save_to_page(benchmark::State& state) {
  char folder_template[] = "/tmp/olvy-watcher-bench-XXXXXX";
  if (::mkdtemp(folder_template) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path root(folder_template);
  std::filesystem::create_directories(root / "knowledge");
  std::filesystem::create_directories(root / "skills");

  shell::HeadlessShell shell;
  runtime::Runtime runtime(1, 1);
  const context::AppContext built_context = context::build_context();
  platform::SimulatedMac mac(platform::default_scenario());
  const platform::Services machine = mac.services(platform::system_clock());
  {
    main::Host host(shell, runtime, built_context, machine);
    std::size_t delivered = 0;
    shell.on_emit([&delivered](const shell::EmittedEvent&) { ++delivered; });
    workspace::start_file_watcher(host.app(), root / "knowledge", root / "skills");

    // Waits (at most 10 s) for the next event; false when none came.
    auto wait_for_event = [&shell, &delivered] {
      const std::size_t before = delivered;
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      while (delivered == before) {
        if (Clock::now() > deadline) return false;
        if (shell.run_pending() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return true;
    };

    // Saves until one is heard: the first pass may find the folder not yet quiet.
    bool ready = false;
    for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
      write_note(root / "knowledge" / "Warm-up.md", "warm-up " + std::to_string(attempt));
      ready = wait_for_event();
    }
    if (!ready) {
      state.SkipWithError("the watcher reported nothing");
    } else {
      std::vector<double> beyond_quiet_ms;
      int n = 0;
      for (auto _ : state) {
        const auto start = Clock::now();
        write_note(root / "knowledge" / "Note.md", "save " + std::to_string(++n));
        if (!wait_for_event()) {
          state.SkipWithError("a save was not reported");
          break;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        beyond_quiet_ms.push_back(took.count() * 1000 - 500);
      }
      if (!beyond_quiet_ms.empty()) {
        std::sort(beyond_quiet_ms.begin(), beyond_quiet_ms.end());
        state.counters["p50_beyond_quiet_ms"] = beyond_quiet_ms[beyond_quiet_ms.size() / 2];
      }
    }
  }  // the watcher thread ends at its next pass once the host is gone
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

BENCHMARK(knowledge_save_to_page)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
