/*
 * Tests the gate that each driving action passes, the event that reports driving, and the commands
 * that stop and resume it. The gate tests use a manual clock and a switchable secure input source,
 * so time and password prompts change only when a test says so. The gate remembers recent
 * attempts, and the tests pin down which refusals take up a place in its one-second window and
 * which do not. The command tests go through a host, where stopping must also affect the check
 * that uses the shared app state.
 */
#include "local/act/driving.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/secure_input.hpp"
#include "support/test_host.hpp"

namespace olvy_os::local::act {
namespace {

using namespace std::chrono_literals;

const std::string slow_down = "Slow down — at most 3 actions per second run on this Mac.";
const std::string stopped_text =
    "The user hit STOP — no more actions run on this Mac until they resume from the driving "
    "indicator.";
const std::string secure_text =
    "A password prompt has secure keyboard input right now — nothing is driven until it closes.";

// Stands in for the system's secure input state. It starts off, and a test flips the flag between
// calls to the gate.
class FakeSecureInput final : public platform::SecureInput {
 public:
  bool secure_input_enabled() override { return on; }
  bool on = false;
};

std::string outcome(const std::expected<void, std::string>& result) {
  return result ? "ok" : result.error();
}

TEST(DrivingGate, AllowsThreeActionsPerRollingSecond) {
  struct Step {
    std::chrono::nanoseconds advance;  // before the attempt
    std::string expected;
  };
  // The first action is at t=0. At exactly 1 s it still counts; 1 ns later it does not.
  const Step steps[] = {
      {0ns, "ok"},        {100ms, "ok"}, {100ms, "ok"},    {100ms, slow_down},
      {700ms, slow_down}, {1ns, "ok"},   {0ns, slow_down},
  };
  platform::ManualClock clock;
  FakeSecureInput secure;
  DrivingGate gate;
  int n = 0;
  for (const auto& step : steps) {
    clock.advance(step.advance);
    EXPECT_EQ(outcome(gate.check(clock, secure)), step.expected) << "attempt " << ++n;
  }
}

TEST(DrivingGate, CountsSecureInputRefusalsAgainstTheLimit) {
  platform::ManualClock clock;
  FakeSecureInput secure;
  secure.on = true;
  DrivingGate gate;
  // The clock stands still, so these three refusals fill the window and the next attempt fails on
  // the limit even though secure input is off by then.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outcome(gate.check(clock, secure)), secure_text);
  secure.on = false;
  EXPECT_EQ(outcome(gate.check(clock, secure)), slow_down);
}

TEST(DrivingGate, RefusesEverythingWhileStoppedWithoutRecordingIt) {
  platform::ManualClock clock;
  FakeSecureInput secure;
  DrivingGate gate;
  EXPECT_EQ(outcome(gate.check(clock, secure)), "ok");
  gate.set_stopped(true);
  // Five attempts are more than the limit of three, yet the text never changes to the slow-down
  // one: the stop is tested before the limit.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outcome(gate.check(clock, secure)), stopped_text);
  gate.set_stopped(false);
  // Only the one earlier action counts: two more fit in this second.
  EXPECT_EQ(outcome(gate.check(clock, secure)), "ok");
  EXPECT_EQ(outcome(gate.check(clock, secure)), "ok");
  EXPECT_EQ(outcome(gate.check(clock, secure)), slow_down);
}

TEST(DrivingEvent, LeavesOutAnAbsentActorAndKeepsKeyOrder) {
  // The ordered type keeps insertion order. Plain json would sort the keys and put action before
  // active, so the text compared here would differ.
  nlohmann::ordered_json with_actor = DrivingEvent{true, "Typing in TextEdit", false, "Juno"};
  EXPECT_EQ(with_actor.dump(),
            R"({"active":true,"action":"Typing in TextEdit","stopped":false,"actor":"Juno"})");
  nlohmann::ordered_json without = DrivingEvent{false, "", true, std::nullopt};
  EXPECT_EQ(without.dump(), R"({"active":false,"action":"","stopped":true})");
}

TEST(DrivingCommands, StopAndResumeEmitTheirEventsEveryTime) {
  olvy_os::testing::TestHost host;
  ASSERT_TRUE(host.call("local_panic_stop").has_value());
  ASSERT_TRUE(host.call("local_panic_stop").has_value());
  // Checks that the command reached the state used by real actions, not only that it emitted an
  // event.
  EXPECT_EQ(outcome(act_rails_check(host.app)), stopped_text);
  ASSERT_TRUE(host.call("local_driving_resume").has_value());
  ASSERT_TRUE(host.call("local_driving_resume").has_value());
  // The result of the wait is not checked here, since missing events show up in the full
  // comparison below.
  host.pump_until([&] { return host.shell.emitted().size() == 4; });
  std::vector<std::string> payloads;
  for (const auto& e : host.shell.emitted()) {
    EXPECT_EQ(e.event, "olvy-driving");
    payloads.push_back(e.payload.dump());
  }
  EXPECT_EQ(payloads, (std::vector<std::string>{
                          R"({"active":false,"action":"stopped","stopped":true})",
                          R"({"active":false,"action":"stopped","stopped":true})",
                          R"({"active":false,"action":"resumed","stopped":false})",
                          R"({"active":false,"action":"resumed","stopped":false})",
                      }));
}

}  // namespace
}  // namespace olvy_os::local::act
