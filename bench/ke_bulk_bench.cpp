/*
 * Builds a JSON array of entries in memory, then times one sync call that writes them below a
 * fresh temporary folder, which is removed at the end. A run counts only if the sync reports as
 * many entries written as were generated.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "workspace/ke_files.hpp"
#include "workspace/watcher.hpp"

namespace {

using namespace olvy_os;

// The bulk rewrite of 10,000 entries spread over 100 folders, on the real
// clock, so its half-second pause is included. Expected well under 2 s. The
// tests' smoke run (OLVY_BENCH_SMOKE) writes 100, which still crosses every folder.
void ke_bulk_sync_10000_entries(benchmark::State& state) {
  const int count = std::getenv("OLVY_BENCH_SMOKE") != nullptr ? 100 : 10'000;
  char folder_template[] = "/tmp/olvy-ke-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so the template is a writable array and holds the real path
  // afterwards.
  if (::mkdtemp(folder_template) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path knowledge = std::filesystem::path(folder_template) / "knowledge";
  std::filesystem::create_directories(knowledge);
  nlohmann::json entries = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    entries.push_back({{"id", fmt::format("e{}", i)},
                       {"title", fmt::format("Entry {}", i)},
                       {"content", fmt::format("Body of entry {}.\n\nA second paragraph.", i)},
                       {"folder_path", fmt::format("folder-{}/inner", i % 100)},
                       {"tags", {"a", "b"}},
                       {"pinned", i % 2 == 0},
                       {"wikilinks", {"Other"}}});
  }
  const std::string text = entries.dump();
  workspace::KePathIndex index;
  workspace::WatcherState watcher;
  const workspace::KeDisk disk{.knowledge = knowledge,
                               .index = index,
                               .watcher = watcher,
                               .clock = platform::system_clock()};
  for (auto _ : state) {
    auto written = workspace::sync_all_kes(disk, text);
    if (!written || *written != count) state.SkipWithError("not every entry was written");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_template, ignored);
}

// Index, watcher and folder outlive an iteration, so a second one would start from the files the
// first had written; the count is fixed at one.
BENCHMARK(ke_bulk_sync_10000_entries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
