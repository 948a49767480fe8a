/*
 * Runs real commands through PosixProcessRunner and checks what comes back. A program that cannot
 * be started gives an error, whereas one that ran gives an outcome even if it failed, was killed
 * or ran out of time. The outcome holds both output streams, the exit code or signal, and flags
 * for truncation and timeout, and describe_ending turns it into words.
 */
#include "platform/process_runner.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::platform {
namespace {

using namespace std::chrono_literals;

ProcessRequest request(std::string program, std::vector<std::string> arguments) {
  ProcessRequest made;
  made.program = std::move(program);
  made.arguments = std::move(arguments);
  return made;
}

TEST(PosixProcessRunner, CapturesBothStreamsAndTheExitStatus) {
  PosixProcessRunner runner;
  auto outcome = runner.run_process(request("sh", {"-c", "echo out; echo err >&2; exit 3"}));
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->standard_output, "out\n");
  EXPECT_EQ(outcome->standard_error, "err\n");
  EXPECT_EQ(outcome->exit_code, 3);
  EXPECT_FALSE(outcome->succeeded());
  EXPECT_EQ(describe_ending(*outcome, 0ms), "exited with status 3");
}

TEST(PosixProcessRunner, PassesArgumentsVerbatimWithoutAShell) {
  PosixProcessRunner runner;
  // printf reuses its format for each argument, so four arguments give four fields that each end
  // in a bar, the empty last one giving the final "||". A shell would have expanded the $(...) and
  // the star.
  auto outcome = runner.run_process(request("printf", {"%s|", "a b", "$(rm -rf /);", "*", ""}));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->succeeded());
  EXPECT_EQ(outcome->standard_output, "a b|$(rm -rf /);|*||");
}

TEST(PosixProcessRunner, FeedsStandardInputAndOtherwiseGivesAnEmptyOne) {
  PosixProcessRunner runner;
  auto fed = request("cat", {});
  // cat writes back while it is still being fed, so the runner has to read and write in turn.
  // Writing all the input first would leave both sides blocked on full pipes.
  fed.standard_input = std::string(300'000, 'x');  // more than a pipe buffer holds
  auto outcome = runner.run_process(fed);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->standard_output.size(), 300'000u);

  // Without input, cat must see the end of its input at once instead of waiting on the test's own.
  auto empty = runner.run_process(request("cat", {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->standard_output, "");
  EXPECT_EQ(empty->exit_code, 0);
}

TEST(PosixProcessRunner, SurvivesAChildThatStopsReadingItsInput) {
  PosixProcessRunner runner;
  // The shell closes its input unread, so the runner's writes hit a broken pipe. That must neither
  // kill the test through SIGPIPE nor spoil the outcome.
  auto closing = request("sh", {"-c", "exec 0<&-; echo done"});
  closing.standard_input = std::string(1'000'000, 'y');
  auto outcome = runner.run_process(closing);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->standard_output, "done\n");
}

TEST(PosixProcessRunner, ReadsLargeOutputAndKeepsOnlyTheLimit) {
  PosixProcessRunner runner;
  auto all = runner.run_process(request("head", {"-c", "1000000", "/dev/zero"}));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->standard_output.size(), 1'000'000u);
  EXPECT_FALSE(all->output_truncated);

  auto limited = request("head", {"-c", "1000000", "/dev/zero"});
  limited.output_limit = 1000;
  auto cut = runner.run_process(limited);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->standard_output.size(), 1000u);
  EXPECT_TRUE(cut->output_truncated);
  // Exit code 0 shows that head could write all its output: the excess past 1000 bytes is read and
  // dropped, not left to block or break the pipe.
  EXPECT_EQ(cut->exit_code, 0);
}

TEST(PosixProcessRunner, KillsAChildAndItsChildrenAtTheTimeLimit) {
  PosixProcessRunner runner;
  // The second script leaves a background child holding the output pipes open. The third closes
  // both streams, so the end of output must not be taken for the end of the process.
  for (auto script : {"sleep 30", "sleep 30 & wait", "exec >&- 2>&-; sleep 30"}) {
    auto slow = request("sh", {"-c", script});
    slow.time_limit = 200ms;
    auto outcome = runner.run_process(slow);
    ASSERT_TRUE(outcome.has_value()) << script;
    EXPECT_TRUE(outcome->timed_out) << script;
    EXPECT_FALSE(outcome->succeeded()) << script;
    EXPECT_EQ(describe_ending(*outcome, slow.time_limit), "did not finish within 200 ms") << script;
  }
}

TEST(PosixProcessRunner, RunsInTheRequestedFolder) {
  olvy_os::testing::TempDir dir;
  PosixProcessRunner runner;
  auto in_folder = request("pwd", {});
  in_folder.working_directory = dir.path();
  auto outcome = runner.run_process(in_folder);
  ASSERT_TRUE(outcome.has_value());
  // pwd may print the path with its links resolved, so the expected one is resolved too.
  EXPECT_EQ(outcome->standard_output, std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(PosixProcessRunner, SaysSoWhenTheProgramCannotStart) {
  PosixProcessRunner runner;
  auto missing = runner.run_process(request("olvy-no-such-program", {}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Could not start olvy-no-such-program: No such file or directory.");
  EXPECT_EQ(runner.run_process(request("", {})).error(), "No program was named to run.");
}

TEST(PosixProcessRunner, ReportsASignalThatEndedTheChild) {
  PosixProcessRunner runner;
  // $$ is the shell's own process id, so the shell ends itself with SIGTERM, which is 15.
  auto outcome = runner.run_process(request("sh", {"-c", "kill -TERM $$"}));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->signal, 15);
  EXPECT_EQ(describe_ending(*outcome, 0ms), "was ended by signal 15");
}

}  // namespace
}  // namespace olvy_os::platform
