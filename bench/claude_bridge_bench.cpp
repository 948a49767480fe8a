#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "claude_bridge/turn.hpp"
#include "posix/unique_fd.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"

namespace {

using namespace olvy_os;

// Text-delta lines written to a pipe, read by the stdout reader on the
// runtime and relayed as `byo_sub_token` events through the headless shell.
// With a batch of 1 an iteration is one token's time from its write to its
// event; the main loop's delivery runs outside the timing, as the real main
// loop runs beside the reader.
void stdout_reader_relays_tokens(benchmark::State& state) {
  const auto batch = static_cast<int>(state.range(0));
  shell::HeadlessShell shell;
  runtime::Runtime runtime(1, 1);
  int fds[2];
  if (::pipe(fds) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  posix::UniqueFd write_end(fds[1]);
  std::atomic<std::size_t> relayed{0};
  auto slot = std::make_shared<claude_bridge::MessageIdSlot>();
  slot->set("bench-message");
  auto turns = std::make_shared<claude_bridge::TurnChannel>();
  auto reader = claude_bridge::spawn_stdout_reader(
      runtime.io(), posix::UniqueFd(fds[0]),
      [&](std::string event, nlohmann::ordered_json payload) {
        shell.emit(std::move(event), std::move(payload));
        relayed.fetch_add(1, std::memory_order_release);
      },
      turns, slot);

  const std::string line =
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"token "}}})"
      "\n";
  std::string lines;
  for (int i = 0; i < batch; ++i) lines += line;
  std::size_t expected = 0;
  for (auto _ : state) {
    std::string_view left = lines;
    while (!left.empty()) {
      const ssize_t n = ::write(write_end.get(), left.data(), left.size());
      if (n <= 0) break;
      left.remove_prefix(static_cast<std::size_t>(n));
    }
    expected += batch;
    while (relayed.load(std::memory_order_acquire) < expected) std::this_thread::yield();
    state.PauseTiming();
    shell.run_pending();
    state.ResumeTiming();
  }
  reader.abort();
  write_end.reset();
  state.SetItemsProcessed(static_cast<std::int64_t>(expected));
}

BENCHMARK(stdout_reader_relays_tokens)->Arg(256)->Arg(1)->UseRealTime();

}  // namespace
