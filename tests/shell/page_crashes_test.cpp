#include "shell/page_crashes.hpp"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace olvy_os::shell {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualNow {
  PageCrashCounter::Clock::time_point at{};
  PageCrashCounter::Now now() {
    return [this] { return at; };
  }
};

TEST(PageCrashCounter, StopsReloadingAtTheThirdDeathWithinAMinute) {
  struct Case {
    const char* label;
    std::vector<std::chrono::milliseconds> gaps;  // before each death
    std::vector<bool> reloads;
  };
  const Case cases[] = {
      {"three at once", {0s, 0s, 0s}, {true, true, false}},
      {"three within 60 s", {0s, 30s, 30s}, {true, true, false}},
      {"two, 61 s, a third", {0s, 0s, 61s}, {true, true, true}},
      {"the first forgotten", {0s, 40s, 21s}, {true, true, true}},
      {"then two more soon after", {0s, 40s, 21s, 1s}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    ManualNow clock;
    PageCrashCounter counter(clock.now());
    std::vector<bool> got;
    for (auto gap : c.gaps) {
      clock.at += gap;
      got.push_back(counter.reload_after_death());
    }
    EXPECT_EQ(got, c.reloads) << c.label;
  }
}

TEST(PageCrashCounter, StartsAfreshWhenTheUserReloads) {
  ManualNow clock;
  PageCrashCounter counter(clock.now());
  EXPECT_TRUE(counter.reload_after_death());
  EXPECT_TRUE(counter.reload_after_death());
  EXPECT_FALSE(counter.reload_after_death());
  counter.reset();
  EXPECT_TRUE(counter.reload_after_death());
  EXPECT_TRUE(counter.reload_after_death());
  EXPECT_FALSE(counter.reload_after_death());
}

TEST(PageCrashCounter, NamesTheWindowAndTheReason) {
  EXPECT_EQ(page_lost_line("main", PageEnd::crashed),
            "Window 'main' lost its page: the web process crashed.");
  EXPECT_EQ(
      page_lost_line("detached-chat-olvy", PageEnd::exceeded_memory_limit),
      "Window 'detached-chat-olvy' lost its page: the web process exceeded the memory limit.");
  EXPECT_EQ(page_stopped_message(PageEnd::terminated_by_host),
            "This window's page stopped: its web process was terminated by the host. It stopped 3 "
            "times within a minute, so it is not loaded again on its own.");
}

}  // namespace
}  // namespace olvy_os::shell
