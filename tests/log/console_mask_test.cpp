/*
 * Checks mask_secrets on single strings, then ConsoleMask on a pipe that takes the place of the
 * console. The mask lives for the inner block of the second test: what this process and a forked
 * child write during it must arrive masked, and what is written afterwards must pass unchanged.
 */
#include "log/console_mask.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace olvy_os::log {
namespace {

TEST(MaskSecrets, MasksTokensInAddressesAndBearerCredentialsAndKeepsTheRest) {
  // A name counts in any letter case, but only as a whole and within a query, so "mytoken" and a
  // bare "code=1" stay. The value ends at "&", "#", a quote or a blank, and what follows is kept.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"EventSource cannot load http://127.0.0.1:8420/api/stream?token=eyJhbGciOi.eyJzdWIi.sig "
       "due to access control checks.",
       "EventSource cannot load http://127.0.0.1:8420/api/stream?token=[masked] due to access "
       "control checks."},
      {"GET /cb?state=1&code=4/0Ab-x_y&scope=email", "GET /cb?state=1&code=[masked]&scope=email"},
      {"https://x.test/a?ACCESS_TOKEN=abc#frag", "https://x.test/a?ACCESS_TOKEN=[masked]#frag"},
      {"login?user=me;password=hunter2", "login?user=me;password=[masked]"},
      {"\"https://x.test/?token=abc\"", "\"https://x.test/?token=[masked]\""},
      {"Authorization: Bearer eyJ.abc.def", "Authorization: Bearer [masked]"},
      {"authorization: bearer   sk-123, next", "authorization: bearer   [masked], next"},
      {"?token=&x=1", "?token=&x=1"},  // nothing to hide
      // Near names and words are not secrets.
      {"?tokens=5&mytoken=7&zipcode=12345", "?tokens=5&mytoken=7&zipcode=12345"},
      {"code=1 outside a query", "code=1 outside a query"},
      {"The Bearers of news", "The Bearers of news"},
      {"", ""},
  };
  for (const auto& [line, masked] : cases) EXPECT_EQ(mask_secrets(line), masked) << line;
}

// Returns when every write end is closed, so the caller has to close its own first or the read
// waits for ever.
std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(ConsoleMask, EveryLineWrittenToTheDescriptorByThisProcessOrAChildArrivesMasked) {
  int sink[2];
  ASSERT_EQ(::pipe2(sink, O_CLOEXEC), 0);
  {
    auto mask = ConsoleMask::install(sink[1]);
    ASSERT_NE(mask, nullptr);
    const std::string own = "own line ?token=secret-1\n";
    ASSERT_EQ(::write(sink[1], own.data(), own.size()), static_cast<ssize_t>(own.size()));
    // A child writes through the inherited descriptor, in two pieces of one line.
    const pid_t child = ::fork();
    // The child leaves through _exit, which runs no destructors, so its copy of the mask is not
    // torn down.
    if (child == 0) {
      const char first[] = "child Bearer sec";
      const char second[] = "ret-2 done\nunfinished ?code=secret-3";
      (void)!::write(sink[1], first, sizeof first - 1);
      // The second piece goes once the mask has read the first, so the line arrives split.
      int pending = 1;
      while (::ioctl(sink[1], FIONREAD, &pending) == 0 && pending > 0) ::sched_yield();
      (void)!::write(sink[1], second, sizeof second - 1);
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Once the child has ended, all its output is in the pipe before the block closes and the mask
    // goes.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  }
  // The descriptor leads where it did before, unmasked.
  const std::string after = "after\n";
  ASSERT_EQ(::write(sink[1], after.data(), after.size()), static_cast<ssize_t>(after.size()));
  ::close(sink[1]);
  // The unfinished line has no newline, yet it arrives masked and ahead of "after", so the end of
  // the mask passes on what it still held.
  EXPECT_EQ(read_all(sink[0]),
            "own line ?token=[masked]\nchild Bearer [masked] done\nunfinished ?code=[masked]"
            "after\n");
  ::close(sink[0]);
}

}  // namespace
}  // namespace olvy_os::log
