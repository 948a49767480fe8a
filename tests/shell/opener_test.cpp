#include "shell/opener.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

namespace olvy_os::shell::opener {
namespace {

TEST(Opener, AcceptsAddressesAndAbsolutePathsOnly) {
  const std::pair<std::string_view, bool> rows[] = {
      {"https://vezira.app/support", true},
      {"http://example.com", true},
      {"HTTPS://x.y", true},
      {"mailto:help@example.com", true},
      {"tel:+15550100", true},
      {"/home/a/report.pdf", true},
      {"", false},
      {"--help", false},
      {"-x", false},
      {"relative/file.txt", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://a\nb", false},
      {"/tmp/a\x7f", false},
  };
  for (auto [target, accepted] : rows)
    EXPECT_EQ(check_target(target).has_value(), accepted) << target;
}

TEST(Opener, UsesAnArgumentVector) {
  EXPECT_EQ(command_for("https://a.b/?q=1;rm -rf", true),
            (std::vector<std::string>{"xdg-open", "https://a.b/?q=1;rm -rf"}));
  EXPECT_EQ(command_for("/tmp/a b", false), (std::vector<std::string>{"gio", "open", "/tmp/a b"}));
}

// Runs a program and waits for the waiter thread's verdict.
std::expected<void, std::string> run_and_wait(std::vector<std::string> argv,
                                              std::chrono::milliseconds limit) {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::expected<void, std::string>> outcome;
  auto started =
      spawn_detached(std::move(argv), limit, [&](std::expected<void, std::string> result) {
        std::lock_guard lock(mutex);
        outcome = std::move(result);
        changed.notify_all();
      });
  if (!started) return started;
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return outcome.has_value(); });
  return *outcome;
}

TEST(Opener, ReportsHowTheChildEnded) {
  EXPECT_TRUE(run_and_wait({"true"}, std::chrono::seconds(10)).has_value());

  auto failed = run_and_wait({"false"}, std::chrono::seconds(10));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "false ended with status 1.");

  auto missing = spawn_detached({"/nonexistent/olvy-opener"}, std::chrono::seconds(1));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            "Could not start /nonexistent/olvy-opener: No such file or directory.");
}

TEST(Opener, StopsAChildThatRunsPastItsTimeLimit) {
  auto stopped = run_and_wait({"sleep", "30"}, std::chrono::milliseconds(50));
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), "sleep did not finish in time and was stopped.");
}

}  // namespace
}  // namespace olvy_os::shell::opener
