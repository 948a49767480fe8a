/*
 * Exercises a handle on a child process against real programs such as sleep, cat and sh. It covers
 * starting with pipes and a chosen environment, polling, stopping, moving the handle and dropping
 * it. Exit states are read through try_wait, or with waitpid once the handle is gone.
 */
#include "process/child.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace olvy_os::process {
namespace {

// True once `pid` names no process at all (reaped, not just a zombie).
bool gone(pid_t pid) {
  // Signal 0 delivers nothing and only checks that the process exists.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(ProcessChild, KillAndWaitLeavesNoProcessBehind) {
  auto child = Child::spawn({"sleep", "30"});
  ASSERT_TRUE(child.has_value()) << child.error();
  const pid_t pid = child->pid();
  // No value means still running, which 30 seconds of sleep makes certain this early.
  EXPECT_FALSE(child->try_wait().has_value());
  child->kill_and_wait();
  EXPECT_TRUE(gone(pid));
  // A death by signal is reported as 128 plus its number: 128 + 9 = 137 for SIGKILL. The status
  // stays available after the process was reaped.
  EXPECT_EQ(child->try_wait(), 128 + SIGKILL);
  child->kill_and_wait();  // a second stop is harmless
}

TEST(ProcessChild, ClosingStandardInputEndsAProgramThatReadsIt) {
  auto child = Child::spawn({"cat"});
  ASSERT_TRUE(child.has_value()) << child.error();
  ASSERT_GE(child->stdin_fd(), 0);
  // cat ends when its input reaches end of file, which needs the write end closed.
  child->close_stdin();
  EXPECT_EQ(child->stdin_fd(), -1);
  std::optional<int> status;
  // Polls for up to about 10 seconds: 1000 tries, 10 ms apart.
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
  // The emptied handle gives up its pid, so it no longer refers to the process.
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

// Takes over the descriptor and reads until every writer has closed the pipe. An interrupted read
// is retried; another error ends the loop with what was read so far.
std::string read_to_end(posix::UniqueFd fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(ProcessChild, StartsWithTheGivenEnvironmentFolderAndPipedOutputs) {
  ::setenv("OLVY_CHILD_TEST_INHERITED", "yes", 1);
  Command command;
  command.program = "sh";
  command.arguments = {
      "-c", "pwd; echo \"[$ONLY][$OLVY_CHILD_TEST_INHERITED]\"; read line; echo \"$line\" >&2"};
  // Replaces the inherited environment instead of adding to it, so the variable set above prints
  // as empty brackets.
  command.environment = {{{"ONLY", "one value"}, {"PATH", "/usr/bin:/bin"}}};
  command.working_directory = "/";
  command.pipe_output = true;
  auto child = Child::start(command);
  ::unsetenv("OLVY_CHILD_TEST_INHERITED");
  // Checked after the variable is unset, because a fatal failure returns at once and would leave
  // it set for later tests.
  ASSERT_TRUE(child.has_value()) << child.error();
  const std::string line = "from the host\n";
  ASSERT_EQ(::write(child->stdin_fd(), line.data(), line.size()),
            static_cast<ssize_t>(line.size()));
  child->close_stdin();
  // Reading one output to its end before the other works because the error text is far smaller
  // than a pipe's buffer.
  EXPECT_EQ(read_to_end(child->take_stdout()), "/\n[one value][]\n");
  EXPECT_EQ(read_to_end(child->take_stderr()), "from the host\n");
  // Each output can be taken once; a second take gives an invalid descriptor.
  EXPECT_FALSE(child->take_stdout().valid());
  child->kill_and_wait();
}

TEST(ProcessChild, DroppingTheHandleNeitherKillsNorWaits) {
  // Kept outside the block so the process can still be named after its handle is gone.
  pid_t pid = -1;
  {
    Command command;
    command.program = "sleep";
    command.arguments = {"30"};
    command.pipe_output = true;
    auto child = Child::start(command);
    ASSERT_TRUE(child.has_value()) << child.error();
    pid = child->pid();
  }
  EXPECT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGKILL);
  int status = 0;
  // Getting the pid back proves that nobody had reaped the child, and it cleans up the process
  // this test left running.
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

}  // namespace
}  // namespace olvy_os::process
