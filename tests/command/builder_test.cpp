/*
 * Sends test-made command rows through the runner and checks what is answered, how often and on
 * which thread. The helper run() wraps a recording callback with answer_once and starts the row; a
 * sync answer is there when run() returns, while the others arrive as the test pumps the host's
 * main thread. Handlers are template arguments and cannot capture, so those that need test state
 * reach it through globals, which a test must set before it calls run(). The last test covers the
 * key order of ordered_copy.
 */
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "command/runner.hpp"
#include "main/dispatcher.hpp"
#include "support/test_host.hpp"

// The three ways a command runs, exercised with handlers made for the test.
namespace olvy_os::command {
namespace {

using main::answer_once;
using nlohmann::json;
using olvy_os::testing::TestHost;

Result<std::string> echo(const CommandContext&, std::string text) {
  return text;
}

Result<std::int64_t> add_on_worker(const CommandContext&, std::int64_t a, std::int64_t b) {
  return a + b;
}

// A coroutine handler that leaves the runtime for the blocking work and resumes with its result.
// The context is a reference, so the caller must keep it alive until the coroutine has used it; n
// is copied into the work.
asio::awaitable<Result<std::int64_t>> square_after_blocking(const CommandContext& context,
                                                            std::int64_t n) {
  auto work = [n] { return n * n; };
  auto task = context.app.runtime().run_blocking(std::move(work));
  std::int64_t squared = co_await std::move(task);
  co_return squared;
}

// Set by the test to a latch on its own stack, which has to outlive the waiting handler.
std::latch* g_release = nullptr;
std::atomic<bool> g_waiting{false};

Result<std::string> wait_for_release(const CommandContext&) {
  // Raised before the wait, so a test that sees it knows the handler has been entered and holds
  // its thread until the latch opens.
  g_waiting = true;
  g_release->wait();
  return std::string("released");
}

Result<void> throws(const CommandContext&) {
  throw std::runtime_error("boom");
}

// The names after the mode belong to the handler's parameters after the context, in order: "a" and
// "b" feed a and b of add_on_worker. An async row takes a plain function as well as a coroutine.
constexpr Command echo_row = command<&echo>("test_echo_cmd", Mode::sync, "text");
constexpr Command add_row = command<&add_on_worker>("test_add_cmd", Mode::async, "a", "b");
constexpr Command square_row = command<&square_after_blocking>("test_square", Mode::async, "n");
constexpr Command wait_row = command<&wait_for_release>("test_wait_cmd", Mode::blocking);
constexpr Command throw_row = command<&throws>("test_throws", Mode::async);

// Where the two parts of a gated row ran, and whether its gate lets calls through.
struct GatedRun {
  // Atomic because the gate and the body run on other threads than the test that reads the
  // results. The two thread flags start false and mean something only once the matching count is
  // above zero.
  std::atomic<int> gate_calls{0};
  std::atomic<bool> gate_on_runtime{false};
  std::atomic<int> body_calls{0};
  std::atomic<bool> body_on_blocking_pool{false};
  std::atomic<bool> gate_passes{true};
};
GatedRun* g_gated = nullptr;

// Sees the app but not the arguments. The count goes up before the verdict, so a refused call
// still counts as one gate call.
std::expected<void, std::string> test_gate(const App& app) {
  ++g_gated->gate_calls;
  g_gated->gate_on_runtime = app.runtime().io().get_executor().running_in_this_thread();
  if (!g_gated->gate_passes) return std::unexpected(std::string("The gate is closed."));
  return {};
}

Result<std::string> gated_echo(const CommandContext& context, std::string text) {
  ++g_gated->body_calls;
  g_gated->body_on_blocking_pool =
      context.app.runtime().blocking_pool().get_executor().running_in_this_thread();
  return text;
}

// The gate is part of the row's mode, so the handler itself knows nothing of it.
constexpr Command gated_row =
    command<&gated_echo>("test_gated_cmd", gate_then_blocking<&test_gate>, "text");

struct Answers {
  std::mutex mutex;
  std::vector<std::pair<int, CommandResult>> received;
  std::atomic<int> off_main{0};
};

void run(TestHost& host, const Command& row, json args, int id, Answers& answers) {
  Answer answer = answer_once(host.shell, [&answers, &host, id](CommandResult r) {
    if (!host.shell.on_main_thread()) ++answers.off_main;
    std::lock_guard lock(answers.mutex);
    answers.received.emplace_back(id, std::move(r));
  });
  row.run(row, CommandContext{host.app, row.name, {"main", "olvy://localhost"}}, args,
          std::move(answer));
}

// There is no pumping here on purpose: a sync answer that was queued for later would leave the
// list empty and fail the test.
TEST(CommandRunner, AnswersASyncCommandBeforeReturning) {
  TestHost host;
  Answers answers;
  run(host, echo_row, {{"text", "hi"}}, 1, answers);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(*answers.received[0].second, json("hi"));
}

TEST(CommandRunner, ReadsAsyncArgumentsInTheTaskAndAnswersOnTheMainThread) {
  TestHost host;
  Answers answers;
  // Arguments that cannot be read lead to an answer like any other, so both calls are counted by
  // the same wait. The loop tells them apart by id: 1 must be the refusal of "x", 2 the sum 42.
  run(host, add_row, {{"a", 2}, {"b", "x"}}, 1, answers);
  run(host, add_row, {{"a", 2}, {"b", 40}}, 2, answers);
  ASSERT_TRUE(host.pump_until([&] { return answers.received.size() == 2; }));
  EXPECT_EQ(answers.off_main, 0);
  for (auto& [id, result] : answers.received) {
    if (id == 1) {
      EXPECT_EQ(
          result.error(),
          "invalid args `b` for command `test_add_cmd`: invalid type: string \"x\", expected i64");
    } else {
      EXPECT_EQ(*result, json(42));
    }
  }
}

TEST(CommandRunner, RunsAGatedRowsGateOnTheRuntimeThenItsBodyOnTheBlockingPool) {
  struct Case {
    const char* name;
    json args;
    bool gate_passes;
    int gate_calls;
    int body_calls;
    CommandResult answer;
  };
  // The counts show how far each call got: 1 and 1 for a full run, 1 and 0 when the gate refuses,
  // 0 and 0 when the text is a number and the call ends before the gate.
  const Case cases[] = {
      {"passes", {{"text", "hi"}}, true, 1, 1, json("hi")},
      {"refused by the gate",
       {{"text", "hi"}},
       false,
       1,
       0,
       std::unexpected(std::string("The gate is closed."))},
      {"arguments read before the gate",
       {{"text", 3}},
       true,
       0,
       0,
       std::unexpected(std::string("invalid args `text` for command `test_gated_cmd`: invalid "
                                   "type: integer `3`, expected a string"))},
  };
  for (const auto& c : cases) {
    TestHost host;
    GatedRun gated;
    gated.gate_passes = c.gate_passes;
    g_gated = &gated;
    Answers answers;
    run(host, gated_row, c.args, 1, answers);
    ASSERT_TRUE(host.pump_until([&] { return !answers.received.empty(); })) << c.name;
    EXPECT_EQ(answers.received[0].second, c.answer) << c.name;
    EXPECT_EQ(answers.off_main, 0) << c.name;
    EXPECT_EQ(gated.gate_calls, c.gate_calls) << c.name;
    EXPECT_EQ(gated.body_calls, c.body_calls) << c.name;
    if (c.gate_calls > 0) EXPECT_TRUE(gated.gate_on_runtime) << c.name;
    if (c.body_calls > 0) EXPECT_TRUE(gated.body_on_blocking_pool) << c.name;
  }
  g_gated = nullptr;
}

TEST(CommandRunner, ARowsCheckReadsArgumentsAsItsRunnerDoesAndRunsNothing) {
  // With no handler to take parameter types from, the row lists them itself: a required integer n
  // and an optional string label.
  constexpr Command unbuilt_row =
      not_built<std::int64_t, opt<std::string>>("test_unbuilt", Mode::sync, "n", "label");
  struct Case {
    const Command* row;
    json args;
  };
  const Case cases[] = {
      {&add_row, {{"a", 2}, {"b", 40}}},
      {&add_row, {{"a", 2}, {"b", "x"}}},
      {&add_row, {{"a", 2}}},
      {&gated_row, {{"text", "hi"}}},
      {&gated_row, {{"text", 3}}},
      {&unbuilt_row, {{"n", 1}, {"label", nullptr}}},
      {&unbuilt_row, {{"n", 1.5}}},
      {&unbuilt_row, {{"n", 1}, {"label", false}}},
  };
  for (const auto& c : cases) {
    TestHost host;
    GatedRun gated;
    g_gated = &gated;
    const auto checked = c.row->check(*c.row, c.args);
    // Read before the row is run below, so a count above zero could only come from the check
    // itself.
    EXPECT_EQ(gated.gate_calls + gated.body_calls, 0) << c.row->name << " " << c.args;
    // The runner's answer for the same arguments: its sentence exactly when the check has one.
    Answers answers;
    run(host, *c.row, c.args, 1, answers);
    ASSERT_TRUE(host.pump_until([&] { return !answers.received.empty(); })) << c.row->name;
    const auto& answered = answers.received[0].second;
    // A passed check promises only that the arguments can be read. The call may still fail, but
    // not with an "invalid args" sentence.
    if (checked) {
      EXPECT_TRUE(answered || answered.error().find("invalid args") == std::string::npos)
          << c.row->name << " " << c.args;
    } else {
      EXPECT_EQ(answered, CommandResult(std::unexpected(checked.error())))
          << c.row->name << " " << c.args;
    }
  }
  g_gated = nullptr;
}

// The exception's own text, "boom", must not reach the caller; the answer names the command
// instead.
TEST(CommandRunner, TurnsAThrowingHandlerIntoOneSentence) {
  TestHost host;
  Answers answers;
  run(host, throw_row, json::object(), 1, answers);
  ASSERT_TRUE(host.pump_until([&] { return !answers.received.empty(); }));
  EXPECT_EQ(answers.received[0].second.error(),
            "The command test_throws failed unexpectedly; try again.");
}

TEST(CommandRunnerConcurrency, KeepsAnsweringSyncCallsWhileACommandWaitsForTheUser) {
  TestHost host;
  std::latch release(1);
  g_release = &release;
  // The flag is global and keeps its value between runs, so a repeated test would otherwise skip
  // the wait below.
  g_waiting = false;
  Answers answers;
  run(host, wait_row, json::object(), 0, answers);
  ASSERT_TRUE(host.pump_until([] { return g_waiting.load(); }));
  // Ids 1 to 20 leave 0 to the waiting command. All twenty calls are made from this thread without
  // pumping, so a runner that made sync calls queue behind the blocked one would fall short of 20.
  for (int i = 1; i <= 20; ++i) run(host, echo_row, {{"text", std::to_string(i)}}, i, answers);
  {
    std::lock_guard lock(answers.mutex);
    EXPECT_EQ(answers.received.size(), 20u);  // every sync call answered, the wait still open
    for (auto& [id, result] : answers.received) EXPECT_NE(id, 0);
  }
  release.count_down();
  ASSERT_TRUE(host.pump_until([&] { return answers.received.size() == 21; }));
  // Answers are appended as they arrive, so the released command has to be the last of the 21.
  EXPECT_EQ(*answers.received.back().second, json("released"));
}

TEST(CommandRunnerConcurrency, AnswersEachOfManyConcurrentAsyncCallsExactlyOnce) {
  TestHost host;
  Answers answers;
  constexpr int calls = 400;
  // Calls arrive from the main thread; their tasks finish on many threads.
  for (int i = 0; i < calls; ++i) run(host, square_row, {{"n", i}}, i, answers);
  // Compares with >= so that a duplicate answer ends the wait too and is then caught by the count
  // per id, rather than showing up as a time-out.
  ASSERT_TRUE(host.pump_until([&] {
    std::lock_guard lock(answers.mutex);
    return answers.received.size() >= calls;
  }));
  host.pump_until([] { return false; },
                  std::chrono::milliseconds(50));  // late duplicates would land here
  std::vector<int> seen(calls, 0);
  // One counter per id finds lost and doubled answers even when the total is right: two answers
  // for 5 and none for 6 still add up to 400. The id also gives the expected value, such as 49 for
  // call 7.
  for (auto& [id, result] : answers.received) {
    ++seen[id];
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, json(std::int64_t{id} * id));
  }
  for (int i = 0; i < calls; ++i) EXPECT_EQ(seen[i], 1) << "call " << i;
  EXPECT_EQ(answers.off_main, 0);
}

// Eight threads share one Answer and call it at will; which value wins does not matter. All are
// joined before the pump, and run_pending() then delivers whatever is still queued, so a second
// delivery would be counted.
TEST(CommandRunnerConcurrency, AnswersOnceWhenWorkersRaceToAnswer) {
  TestHost host;
  std::atomic<int> delivered{0};
  Answer answer = answer_once(host.shell, [&](CommandResult) { ++delivered; });
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i) racers.emplace_back([&answer, i] { answer(json(i)); });
  for (auto& racer : racers) racer.join();
  host.pump_until([&] { return delivered.load() > 0; });
  host.shell.run_pending();
  EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace olvy_os::command

namespace olvy_os::command::detail {
namespace {

// 18446744073709551615 is the largest unsigned 64-bit value, which neither a signed integer nor a
// double can hold exactly, so a copy through either would change the text. Keys are sorted at both
// levels, while the array keeps its order.
TEST(OrderedCopy, KeepsValuesAndWritesGenericKeysInAscendingOrder) {
  const auto generic = nlohmann::json::parse(
      R"({"zeta":1,"alpha":{"b":[true,null,-3,18446744073709551615,1.5],"a":"x"}})");
  EXPECT_EQ(ordered_copy(generic).dump(),
            R"({"alpha":{"a":"x","b":[true,null,-3,18446744073709551615,1.5]},"zeta":1})");
}

}  // namespace
}  // namespace olvy_os::command::detail
