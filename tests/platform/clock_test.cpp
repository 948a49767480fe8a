/*
 * Pins down that the manual clock moves by exact amounts, on its system and steady readings alike
 * and under concurrent sleepers, and that the system clock follows real time.
 */
#include "platform/clock.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace olvy_os::platform {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenAdvancedOrSleptOn) {
  ManualClock clock(std::chrono::system_clock::time_point{1000s});
  auto steady_start = clock.steady_now();
  EXPECT_EQ(clock.system_now(), std::chrono::system_clock::time_point{1000s});
  clock.sleep_for(250ms);
  clock.advance(1s);
  // 250 ms slept plus 1 s advanced makes 1250 ms on both readings, while slept() counts only the
  // sleep.
  EXPECT_EQ(clock.system_now(), std::chrono::system_clock::time_point{1000s + 1250ms});
  EXPECT_EQ(clock.steady_now() - steady_start, 1250ms);
  EXPECT_EQ(clock.slept(), 250ms);
  // A negative sleep is ignored rather than taken off the total.
  clock.sleep_for(-5ms);
  EXPECT_EQ(clock.slept(), 250ms);
}

TEST(ManualClock, ConcurrentSleepersAllAdvanceTheClock) {
  ManualClock clock;
  auto start = clock.steady_now();
  std::vector<std::thread> sleepers;
  // 4 threads * 100 sleeps * 1 ms = 400 ms; an update lost between threads would leave less.
  for (int i = 0; i < 4; ++i) {
    sleepers.emplace_back([&] {
      for (int j = 0; j < 100; ++j) clock.sleep_for(1ms);
    });
  }
  for (auto& sleeper : sleepers) sleeper.join();
  EXPECT_EQ(clock.steady_now() - start, 400ms);
}

TEST(SystemClock, ReadsTheRealTime) {
  auto before = std::chrono::system_clock::now();
  auto read = system_clock().system_now();
  EXPECT_GE(read, before);
  auto steady = system_clock().steady_now();
  EXPECT_LE(steady, std::chrono::steady_clock::now());
}

}  // namespace
}  // namespace olvy_os::platform
