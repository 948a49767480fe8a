/*
 * Calls the watch commands by name through a test host and checks their answers, the
 * "olvy-watching" events and the reasons a watch ends. WatchLoop replaces the Pacer's sleep, so a
 * loop parks after a pass until the test grants a permit or sets free_run. A typical test starts a
 * watch, waits for the pause, changes the clock or the simulated Mac, and then lets the loop run
 * to its end. The last test instead sends a script of steps through invoke and waits for reported
 * counts.
 */
#include "local/watch/commands.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"
#include "main/startup.hpp"
#include "platform/clock.hpp"

// The watch commands and loop on the two-monitor scenario, over a manual
// clock whose pauses the test hands out one pass at a time.
namespace olvy_os::local::watch {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::two_monitors;
using olvy_os::testing::UserFolders;

// Holds the host and the controls for the loop's pauses. The sleep function captures `this`, so no
// loop may still be running when the members are destroyed; the destructor waits for that.
class WatchLoop : public ::testing::Test {
 protected:
  explicit WatchLoop(const json& changes = json::object()) : host(two_monitors(changes), clock) {
    host.app.state<Pacer>().sleep = [this](std::chrono::milliseconds d) -> asio::awaitable<void> {
      // The clock moves before the pause is counted. Once wait_pauses returns, the pass is
      // finished and the clock already stands one interval later, which the time sums in the tests
      // rely on.
      clock.advance(d);
      pauses.fetch_add(1);
      while (!free_run.load()) {
        int left = permits.load();
        // Takes exactly one permit even when two loops are parked at once, as after a replaced
        // watch. A failed exchange just leads to another poll.
        if (left > 0 && permits.compare_exchange_weak(left, left - 1)) break;
        // This timer runs on real time, since the manual clock stands still while the loop is
        // parked. Awaiting it gives the executor back to other work.
        asio::steady_timer poll(co_await asio::this_coro::executor, 1ms);
        co_await poll.async_wait(asio::use_awaitable);
      }
    };
  }

  ~WatchLoop() override {
    // The session ends before the loops are released, so a parked loop wakes up to a finished
    // session and leaves instead of making further passes.
    end_session("test over");
    free_run = true;
    EXPECT_TRUE(host.pump_until([] { return loops_running() == 0; }));
    // Ending keeps the status and notes readable, so the session is dropped as well before the
    // next test.
    std::optional<std::string> actor;
    stop_session(actor);
  }

  // Waits until the loops have paused `n` times in all.
  void wait_pauses(int n) {
    // A failed ASSERT leaves only this helper. The calling test goes on with its next line.
    ASSERT_TRUE(host.pump_until([&] { return pauses.load() >= n; }));
  }
  // Permits add up, and each lets one loop past one pause. Unused ones stay for later pauses.
  void allow(int n) { permits.fetch_add(n); }

  // For calls that must succeed. A failure is reported with the command's error, and the caller
  // gets a null JSON value so the test can continue. Calls expected to fail go through host.call
  // directly.
  nlohmann::ordered_json ok(const std::string& name, json args = json::object()) {
    auto answer = host.call(name, std::move(args));
    EXPECT_TRUE(answer.has_value()) << answer.error();
    return answer.value_or(nlohmann::ordered_json());
  }

  // The events delivered so far; emissions from other threads wait for the main loop.
  std::vector<nlohmann::ordered_json> watching_events() {
    host.shell.run_pending();
    std::vector<nlohmann::ordered_json> found;
    for (const auto& e : host.shell.emitted()) {
      if (e.event == "olvy-watching") found.push_back(e.payload);
    }
    return found;
  }

  // Lets the loop run until its session has ended; answers the status.
  nlohmann::ordered_json run_until_ended() {
    // The flag stays set afterwards, so a test that starts another watch and wants it to park must
    // clear it first.
    free_run = true;
    EXPECT_TRUE(host.pump_until([] { return loops_running() == 0; }));
    return ok("local_watch_status");
  }

  UserFolders folders;
  // Declared before the host, which is constructed with it.
  platform::ManualClock clock;
  TestHost host;
  // Counts the pauses of all loops over the whole test and is not reset by a new start.
  std::atomic<int> pauses{0};
  std::atomic<int> permits{0};
  std::atomic<bool> free_run{false};
};

TEST_F(WatchLoop, TheIntervalIsKeptWithinBoundsAndTheStartIsAnnounced) {
  const std::vector<std::pair<json, std::uint64_t>> cases = {
      {json{{"intervalMs", 0}, {"actor", "Scout"}}, 250},
      {json{{"intervalMs", 100000}, {"actor", "Scout"}}, 10000},
      {json{{"intervalMs", nullptr}, {"actor", "Scout"}}, 1000},
      {json{{"actor", "Scout"}}, 1000},
  };
  for (const auto& [args, interval] : cases) {
    const std::size_t before = watching_events().size();
    auto started = ok("local_watch_start", args);
    EXPECT_EQ(started["active"], true) << args;
    EXPECT_EQ(started["interval_ms"], interval) << args;
    EXPECT_EQ(started["actor"], "Scout");
    auto events = watching_events();
    // Each start replaces the watch of the case before, and that adds no ending event, so the
    // count grows by exactly one.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().dump(), R"({"active":true,"actor":"Scout"})");
  }
}

TEST_F(WatchLoop, AWatchOfThirtyMinutesEndsAtItsNextPassBeforeCapturing) {
  ok("local_watch_start", {{"actor", "Scout"}});
  wait_pauses(1);
  EXPECT_EQ(ok("local_watch_status")["frames_captured"], 1);
  ASSERT_NE(ok("local_watch_latest"), nlohmann::ordered_json(nullptr));
  // The first pause already moved the clock by 1000 ms, so the second pass begins 30 minutes and 1
  // second after the start. It ends the watch before taking a picture, and frames_captured stays
  // at 1.
  clock.advance(30min);
  allow(1);
  auto status = run_until_ended();
  EXPECT_EQ(status["active"], false);
  EXPECT_EQ(status["ended_reason"], "it reached the 30-minute limit for one watch");
  EXPECT_EQ(status["frames_captured"], 1);
  // A watch that ends by itself keeps its notes but loses its cached frame. An explicit stop drops
  // the notes too.
  EXPECT_EQ(ok("local_watch_notes").size(), 1u);
  EXPECT_EQ(ok("local_watch_latest"), nlohmann::ordered_json(nullptr));
  auto events = watching_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].dump(), R"({"active":false,"actor":"Scout"})");
  // Captured live: the cache is gone, and a live capture refuses the
  // terminal's monitor where cached frames would carry no refused entry.
  auto live = ok("local_capture_screen");
  ASSERT_EQ(live["displays"].size(), 2u);
  EXPECT_TRUE(live["displays"][0].contains("refused"));
}

TEST_F(WatchLoop, JustUnderThirtyMinutesKeepsWatching) {
  ok("local_watch_start");
  wait_pauses(1);  // the pause moved the clock by 1000 ms
  // 1000 ms from the pause plus this step makes 29 minutes 59.999 seconds, one millisecond short
  // of the limit, so the second pass still captures.
  clock.advance(30min - 1000ms - 1ms);
  allow(1);
  wait_pauses(2);
  auto status = ok("local_watch_status");
  EXPECT_EQ(status["active"], true);
  EXPECT_EQ(status["frames_captured"], 2);
}

TEST_F(WatchLoop, AMonitorThatIsNotThereEndsTheWatchAfterFiveFailedPasses) {
  // The start does not reject the unknown monitor. The failure shows only in the passes.
  auto started = ok("local_watch_start", {{"monitor", "7"}, {"actor", "Scout"}});
  EXPECT_EQ(started["active"], true);
  EXPECT_EQ(started["monitor"], "7");
  auto status = run_until_ended();
  EXPECT_EQ(status["ended_reason"], "the screen could not be read several times in a row");
  EXPECT_EQ(status["frames_captured"], 0);
  // Four pauses lie between five passes, because the fifth failure ends the loop without another
  // pause.
  EXPECT_EQ(pauses.load(), 4);
  auto events = watching_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].dump(), R"({"active":false,"actor":"Scout"})");
}

// Adds a login window app to the scenario, so that a test can lock the screen by bringing pid 900
// to the front.
class LockedWatch : public WatchLoop {
 protected:
  LockedWatch() : WatchLoop(with_login_window()) {}

  // Static because it runs before the base class is constructed. It passes the scenario's own apps
  // along with the extra one, so the others remain available.
  static json with_login_window() {
    std::ifstream file(olvy_os::testing::two_monitors_path());
    json apps = json::parse(file)["apps"];
    apps.push_back({{"name", "loginwindow"}, {"bundle_id", "com.apple.loginwindow"}, {"pid", 900}});
    return json{{"apps", apps}};
  }
};

TEST_F(LockedWatch, TheMachineEndingTheWatchIsTold) {
  const std::vector<std::pair<std::function<void(platform::SimulatedMac&)>, std::string>> cases = {
      {[](platform::SimulatedMac& mac) { mac.set_frontmost_pid(900); }, "the screen was locked"},
      {[](platform::SimulatedMac& mac) { mac.set_screen_recording_allowed(false); },
       "Screen Recording permission was turned off"},
  };
  int paused = 0;
  for (const auto& [change, reason] : cases) {
    // The previous case left free_run set. Without this the new loop would not park after its
    // first pass and could capture more than one frame.
    free_run = false;
    ok("local_watch_start", {{"actor", "Scout"}});
    // The pause count runs on across cases. The pass that ends a watch does not pause, so case n
    // waits for pause n.
    wait_pauses(++paused);
    change(*host.mac);
    auto status = run_until_ended();
    // Takes the login window away from the front again, or the next case would find the screen
    // still locked.
    host.mac->set_frontmost_pid(801);
    EXPECT_EQ(status["ended_reason"], reason);
    EXPECT_EQ(status["frames_captured"], 1);
    EXPECT_EQ(watching_events().back().dump(), R"({"active":false,"actor":"Scout"})");
  }
}

TEST_F(WatchLoop, ANewStartReplacesTheRunningWatchSilently) {
  ok("local_watch_start", {{"actor", "Ada"}});
  wait_pauses(1);
  allow(1);
  wait_pauses(2);
  EXPECT_EQ(ok("local_watch_status")["frames_captured"], 2);
  ok("local_watch_start", {{"actor", "Scout"}});
  // The old loop is parked without a permit, so the third pause can only come from the new loop's
  // first pass. The new session therefore counts 1 frame and not 3.
  wait_pauses(3);
  auto status = ok("local_watch_status");
  EXPECT_EQ(status["actor"], "Scout");
  EXPECT_EQ(status["frames_captured"], 1);
  EXPECT_EQ(ok("local_watch_notes").size(), 1u);
  free_run = true;  // the old loop sees its stop flag and leaves
  // One loop must remain: the replaced one leaves while the new watch keeps running.
  ASSERT_TRUE(host.pump_until([] { return loops_running() == 1; }));
  auto events = watching_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].dump(), R"({"active":true,"actor":"Ada"})");
  EXPECT_EQ(events[1].dump(), R"({"active":true,"actor":"Scout"})");
}

TEST_F(WatchLoop, WhileWatchingTheCaptureAnswersFromFreshFrames) {
  ok("local_watch_start");
  wait_pauses(1);  // the pause moved the clock past the 600 ms a frame stays fresh
  auto live = ok("local_capture_screen");
  EXPECT_TRUE(live["displays"][0].contains("refused"));
  // Moves the clock back so that the frame is exactly 600 ms old. That age still counts as fresh,
  // so the limit itself is included.
  clock.advance(-1000ms + 600ms);
  auto cached = ok("local_capture_screen");
  // The cached answer holds just the captured monitor 2, while the live one above also lists the
  // refused monitor.
  ASSERT_EQ(cached["displays"].size(), 1u);
  EXPECT_EQ(cached["displays"][0]["monitor"], 2);
  ok("local_watch_stop");
  // Stopping drops the cached frames, so the capture is live again and lists both monitors
  // although the clock has not moved.
  EXPECT_EQ(ok("local_capture_screen")["displays"].size(), 2u);
}

TEST_F(WatchLoop, StoppingWithoutAWatchAnswersTheEmptyStatus) {
  EXPECT_EQ(
      ok("local_watch_stop").dump(),
      R"({"active":false,"interval_ms":0,"frames_captured":0,"changes_seen":0,"notes_kept":0})");
  // A stop without a watch is still announced once. With nobody to name, the payload has no actor
  // key.
  auto events = watching_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dump(), R"({"active":false})");
  EXPECT_EQ(ok("local_watch_notes"), nlohmann::ordered_json::array());
}

TEST_F(WatchLoop, StopEndsTheWatchAndDropsItsNotes) {
  ok("local_watch_start", {{"actor", "Scout"}});
  wait_pauses(1);
  auto last = ok("local_watch_stop");
  EXPECT_EQ(last["active"], false);
  EXPECT_EQ(last["ended_reason"], "the watch was stopped");
  // The stop answers with the final status from before the notes are dropped, so it still reports
  // 1 note while the calls below find none.
  EXPECT_EQ(last["notes_kept"], 1);
  EXPECT_EQ(watching_events().back().dump(), R"({"active":false,"actor":"Scout"})");
  EXPECT_EQ(ok("local_watch_notes"), nlohmann::ordered_json::array());
  EXPECT_EQ(ok("local_watch_status")["interval_ms"], 0);
}

TEST_F(WatchLoop, StopAtTheDrivingIndicatorEndsTheWatchAndRefusesANewOne) {
  ok("local_watch_start", {{"actor", "Scout"}});
  wait_pauses(1);
  ok("local_panic_stop");
  auto status = run_until_ended();
  EXPECT_EQ(status["ended_reason"], "the user hit STOP");
  // The refusal outlasts the ended watch, so a plain new start fails here with a sentence for the
  // user.
  auto again = host.call("local_watch_start", json::object());
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(),
            "The user hit STOP — Kesh is not watching this Mac until they resume from the driving "
            "indicator.");
}

TEST_F(WatchLoop, OnlyTheMainWindowsCloseEndsTheWatchWithoutAnEvent) {
  // Connects the window events to the app. Without it, closing a window would not reach the watch
  // session.
  main::install_handlers(host.app);
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "main"}).has_value());
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "detached-1"}).has_value());
  ok("local_watch_start", {{"actor", "Scout"}});
  wait_pauses(1);
  // A detached panel going leaves the user's watch running.
  host.shell.headless_window("detached-1")->close();
  // Delivers the close before the status is read, so a handler that wrongly ended the watch would
  // have had its chance to do so.
  host.shell.run_pending();
  EXPECT_EQ(ok("local_watch_status")["active"], true);
  host.shell.headless_window("main")->close();
  host.shell.run_pending();
  auto status = run_until_ended();
  EXPECT_EQ(status["ended_reason"], "the Olvy OS window was closed");
  auto events = watching_events();
  // The one event is the start: the close of the main window ends the watch without announcing it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["active"], true);
}

}  // namespace
}  // namespace olvy_os::local::watch

namespace olvy_os::local::watch {
namespace {

// Lists the commands that were answered, for the failure message when the number of answers is
// wrong.
std::string seqs(const std::vector<json>& answers) {
  std::string out;
  for (const auto& a : answers) out += a["cmd"].get<std::string>() + " ";
  return out;
}

// The whole path through olvy-invoke on the real clock: the scenario changes
// between passes. Fresh frames answering a capture are shown over the manual
// clock above, where their age does not depend on the machine's load.
TEST(WatchThroughInvoke, AWatchSeesChangesAndStopsOnStop) {
  using olvy_os::testing::call;
  using olvy_os::testing::TempDir;
  TempDir home;
  std::ifstream file(olvy_os::testing::two_monitors_path());
  json windows = json::parse(file)["windows"];
  windows[6]["fill"] = "#FFE680";  // Pixel Studio on monitor 2
  json moved = windows;
  moved[6]["bounds"]["x"] = 2000;
  // The steps run in order. The await_watch steps hold the script until the status matches, which
  // replaces fixed waiting times, and the scenario step moves the window in between to cause the
  // second change.
  auto run = olvy_os::testing::invoke(
      home,
      {call("local_watch_start", {{"intervalMs", 250}, {"actor", "Scout"}}),
       json{{"await_watch", {{"changes_seen", 1}}}}, call("local_watch_status", json::object()),
       json{{"scenario", {{"windows", moved}}}}, json{{"await_watch", {{"changes_seen", 2}}}},
       call("local_watch_status", json::object()), call("local_watch_stop", json::object()),
       call("local_capture_screen", json::object()),
       call("local_watch_start", {{"intervalMs", 250}}),
       json{{"await_watch", {{"changes_seen", 1}}}}, call("local_panic_stop", json::object()),
       json{{"await_watch", {{"active", false}}}}, call("local_watch_status", json::object()),
       call("local_watch_start", json::object())},
      {{"windows", windows}});
  // Just the nine calls give answers; the await and scenario steps give none. The indexes below
  // count calls: 1 and 2 are the first two statuses, 4 the capture, 7 the status after STOP and 8
  // the refused start.
  ASSERT_EQ(run.answers.size(), 9u) << seqs(run.answers);
  const json& before = run.answers[1]["ok"];
  ASSERT_TRUE(before.is_object()) << run.answers[1];
  // On the real clock further passes may happen before the status is read, so the count is a lower
  // bound.
  EXPECT_GE(before["changes_seen"], 1);
  const json& after = run.answers[2]["ok"];
  EXPECT_GT(after["changes_seen"], before["changes_seen"]);
  EXPECT_EQ(after["last_note"]["app"], "Terminal") << after;
  EXPECT_EQ(run.answers[4]["ok"]["displays"].size(), 2u);
  EXPECT_EQ(run.answers[7]["ok"]["ended_reason"], "the user hit STOP") << run.answers[7];
  EXPECT_EQ(run.answers[8]["err"],
            "The user hit STOP — Kesh is not watching this Mac until they resume from the driving "
            "indicator.");
}

}  // namespace
}  // namespace olvy_os::local::watch
