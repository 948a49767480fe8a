#include "local/watch/session.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "support/user_folders.hpp"

namespace olvy_os::local::watch {
namespace {

using olvy_os::testing::UserFolders;

std::vector<std::string> stop_lines(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::local::watch][INFO] [machine] watch stopped — ") !=
        std::string::npos) {
      found.push_back(olvy_os::testing::log_message(line));
    }
  }
  return found;
}

TEST(WatchSession, EndingKeepsTheFirstReasonAndLogsItOnce) {
  UserFolders folders;
  begin_session();
  end_session("the Olvy OS window was closed");
  std::thread other([] { end_session("Olvy OS quit"); });
  other.join();

  auto state = current_session();
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(state->stop_requested);
  EXPECT_EQ(state->ended_reason, "the Olvy OS window was closed");
  EXPECT_EQ(stop_lines(folders),
            std::vector<std::string>{"[machine] watch stopped — the Olvy OS window was closed"});
}

TEST(WatchSession, ANewSessionStartsWithoutAReason) {
  UserFolders folders;
  begin_session();
  end_session("first");
  begin_session();
  auto state = current_session();
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->stop_requested);
  EXPECT_FALSE(state->ended_reason.has_value());
  end_session("second");
  EXPECT_EQ(current_session()->ended_reason, "second");
}

}  // namespace
}  // namespace olvy_os::local::watch
