#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "claude_bridge/prompt_runner.hpp"
#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "command/app.hpp"
#include "context/app_context.hpp"
#include "main/host.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "platform/sim/simulated_mac.hpp"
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

// Sets variables for the benchmark's length and puts the old values back.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::size_t launches_in(const std::filesystem::path& journal) {
  std::ifstream in(journal);
  std::size_t starts = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(R"("event":"start")") != std::string::npos) ++starts;
  }
  return starts;
}

// One companion's later turns through `run_prompt`, on the stand-in tool
// (built beside the benchmark): its first turn, outside the timing, launches
// and bootstraps the process; every timed turn reuses it, so the companion's
// journal must show one launch at the end. The stand-in's own answer time,
// measured on a session driven directly with `send_turn`, is reported beside
// it, and the difference is what the prompt runner adds to a warm turn.
// Answers what went wrong, if anything.
std::optional<std::string> warm_companion_turns(benchmark::State& state,
                                                const std::filesystem::path& base) {
  // The tool's settings and trust files go to a home of the benchmark's own.
  ScopedEnvironment environment;
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) {
    std::filesystem::create_directories(base / folder);
    std::filesystem::permissions(base / folder, std::filesystem::perms::owner_all);
  }
  environment.set("HOME", (base / "home").string());
  environment.set("XDG_CONFIG_HOME", (base / "config").string());
  environment.set("XDG_DATA_HOME", (base / "data").string());
  environment.set("XDG_CACHE_HOME", (base / "cache").string());
  environment.set("XDG_RUNTIME_DIR", (base / "runtime").string());
  const char* path = std::getenv("PATH");
  environment.set("PATH", std::string(OLVY_STAND_INS) + ":" + (path ? path : "/usr/bin:/bin"));

  shell::HeadlessShell shell;
  runtime::Runtime runtime(2, 4);
  platform::SimulatedMac mac(platform::default_scenario());
  platform::Services machine = mac.services(platform::system_clock());
  const context::AppContext context = context::build_context();
  main::Host host(shell, runtime, context, machine);
  const command::App& app = host.app();

  // The stand-in's own answer: the same turn written to a session directly.
  environment.set("OLVY_CLAUDE_JOURNAL", (base / "direct.jsonl").string());
  auto direct = claude_bridge::spawn_session(
      runtime.io(), claude_bridge::ConnectionConfig{}, std::nullopt,
      std::make_shared<claude_bridge::MessageIdSlot>(), [](auto, auto) {});
  if (!direct) return direct.error();
  // Its first answer waits for the process to start; only later ones are timed.
  if (!claude_bridge::send_turn(direct->child.stdin_fd(), *direct->turn_rx, "hello", 30)) {
    return "the stand-in did not answer";
  }

  environment.set("OLVY_CLAUDE_JOURNAL", (base / "companion.jsonl").string());
  const auto turn = [&](std::string user_content) {
    std::promise<bool> answered;
    auto answer = answered.get_future();
    asio::co_spawn(runtime.io(),
                   claude_bridge::run_prompt(
                       app, claude_bridge::PromptRequest{.system_prompt = "You are Ada.",
                                                         .user_content = std::move(user_content),
                                                         .message_id = "bench-message",
                                                         .helper_id = "bench-companion"}),
                   [&answered](std::exception_ptr failed, auto result) {
                     answered.set_value(!failed && result && result->success);
                   });
    return answer.get();
  };
  if (!turn("first")) return "the first turn failed";
  std::optional<std::string> failure;
  // Each iteration times one direct answer and then one warm turn, so both
  // see the same machine; the benchmark's time is the warm turn's.
  std::chrono::duration<double, std::micro> direct_total{0};
  std::chrono::duration<double, std::micro> warm_total{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool answered =
        claude_bridge::send_turn(direct->child.stdin_fd(), *direct->turn_rx, "hello", 30)
            .has_value();
    const auto between = std::chrono::steady_clock::now();
    const bool ok = turn("again");
    const auto end = std::chrono::steady_clock::now();
    if (!answered || !ok) {
      state.SkipWithError(answered ? "a warm turn failed" : "the stand-in did not answer");
      break;
    }
    direct_total += between - start;
    warm_total += end - between;
    state.SetIterationTime(std::chrono::duration<double>(end - between).count());
    // The main loop delivers the turn's events beside the runner.
    shell.run_pending();
  }
  claude_bridge::end_session(std::move(*direct));
  const std::size_t launches = launches_in(base / "companion.jsonl");
  if (launches != 1) failure = "a warm turn launched a process";
  const double turns = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1;
  state.counters["launches"] = static_cast<double>(launches);
  state.counters["stand_in_answer_us"] = direct_total.count() / turns;
  state.counters["warm_turn_us"] = warm_total.count() / turns;
  state.counters["over_stand_in_us"] = (warm_total - direct_total).count() / turns;
  claude_bridge::kill_pooled_session(claude_bridge::get_pool(app), "bench-companion");
  runtime.shutdown();
  return failure;
}

void run_prompt_warm_companion_turn(benchmark::State& state) {
  char folder_template[] = "/tmp/olvy-prompt-bench-XXXXXX";
  if (::mkdtemp(folder_template) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  if (auto failure = warm_companion_turns(state, folder_template)) {
    state.SkipWithError(failure->c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_template, ignored);
}

BENCHMARK(run_prompt_warm_companion_turn)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
