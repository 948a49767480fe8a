#include "process/child.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace olvy_os::process {
namespace {

// True once `pid` names no process at all (reaped, not just a zombie).
bool gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(ProcessChild, KillAndWaitLeavesNoProcessBehind) {
  auto child = Child::spawn({"sleep", "30"});
  ASSERT_TRUE(child.has_value()) << child.error();
  const pid_t pid = child->pid();
  EXPECT_FALSE(child->try_wait().has_value());
  child->kill_and_wait();
  EXPECT_TRUE(gone(pid));
  EXPECT_EQ(child->try_wait(), 128 + SIGKILL);
  child->kill_and_wait();  // a second stop is harmless
}

TEST(ProcessChild, ClosingStandardInputEndsAProgramThatReadsIt) {
  auto child = Child::spawn({"cat"});
  ASSERT_TRUE(child.has_value()) << child.error();
  ASSERT_GE(child->stdin_fd(), 0);
  child->close_stdin();
  EXPECT_EQ(child->stdin_fd(), -1);
  std::optional<int> status;
  for (int i = 0; i < 1000 && !status; ++i) {
    status = child->try_wait();
    if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 0);
}

TEST(ProcessChild, AMovedHandleOwnsTheProcess) {
  auto child = Child::spawn({"sleep", "30"});
  ASSERT_TRUE(child.has_value()) << child.error();
  Child moved = std::move(*child);
  EXPECT_EQ(child->pid(), -1);
  const pid_t pid = moved.pid();
  moved.kill_and_wait();
  EXPECT_TRUE(gone(pid));
}

TEST(ProcessChild, ReportsAProgramThatCannotBeStarted) {
  auto child = Child::spawn({"olvy-no-such-program-here"});
  ASSERT_FALSE(child.has_value());
  EXPECT_NE(child.error().find("olvy-no-such-program-here"), std::string::npos);
}

}  // namespace
}  // namespace olvy_os::process
