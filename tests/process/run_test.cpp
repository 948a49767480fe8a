#include "process/run.hpp"

#include <gtest/gtest.h>

namespace olvy_os::process {
namespace {

using namespace std::chrono_literals;

TEST(ProcessRun, CapturesBothStreamsAndTheExitCode) {
  auto ran = run({"sh", "-c", "printf 'out put'; printf 'err' >&2; exit 3"});
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->out, "out put");
  EXPECT_EQ(ran->err, "err");
  EXPECT_EQ(ran->exit_code, 3);
  EXPECT_FALSE(ran->timed_out);
}

TEST(ProcessRun, PassesArgumentsUnreadByAnyShell) {
  const std::string hostile = "$(echo injected); echo also";
  auto ran = run({"printf", "%s", hostile});
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(ran->out, hostile);
}

TEST(ProcessRun, KillsAProgramThatOutlivesTheTimeOut) {
  auto ran = run({"sleep", "30"}, 200ms);
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_TRUE(ran->timed_out);
  EXPECT_EQ(ran->exit_code, 128 + 9);
}

TEST(ProcessRun, KeepsTheTimeOutWhenTheProgramClosesItsStreamsAndRunsOn) {
  auto ran = run({"sh", "-c", "exec >/dev/null 2>&1; sleep 30"}, 200ms);
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_TRUE(ran->timed_out);
}

TEST(ProcessRun, ReportsAProgramThatCannotBeStarted) {
  auto ran = run({"olvy-no-such-program-here"});
  ASSERT_FALSE(ran.has_value());
  EXPECT_NE(ran.error().find("olvy-no-such-program-here"), std::string::npos) << ran.error();
  EXPECT_FALSE(run({}).has_value());
}

}  // namespace
}  // namespace olvy_os::process
