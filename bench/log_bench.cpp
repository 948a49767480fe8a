#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "log/log.hpp"

namespace {

// Records per second through the whole writer: formatting, the start-over
// check and the append to a real file. The console is left out so the number
// measures the writer, not the terminal.
void log_writer_records(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "olvy-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  auto file = olvy_os::log::LogFile::open(std::filesystem::path(folder) / "olvy-os.log");
  if (!file) {
    state.SkipWithError(file.error().c_str());
    return;
  }
  olvy_os::log::Logger logger(std::move(*file), -1,
                              [] { return std::chrono::system_clock::now(); });
  for (auto _ : state) {
    logger.write(olvy_os::log::Level::info, "olvy_os::bench",
                 "[machine] a record of ordinary size");
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(folder);
}
BENCHMARK(log_writer_records);

}  // namespace
