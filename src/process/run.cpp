/*
 * Runs a program to its end in one blocking call and gathers both its output streams in memory.
 * The streams are drained together through poll, since a program blocks once a pipe that nobody
 * reads is full. After that the process is reaped, and killed first if time ran out. timed_out
 * links the two phases: it decides whether the wait blocks or keeps checking the deadline.
 */
#include "process/run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "process/child.hpp"

extern char** environ;

namespace olvy_os::process {
namespace {

// Closes its descriptor once: reset leaves -1 behind, so the destructor does nothing after an
// early reset.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

}  // namespace

std::expected<RunOutput, std::string> run(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds timeout) {
  if (argv.empty()) return std::unexpected(std::string("No program was named to run."));
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    return std::unexpected(fmt::format("Could not run {}: {}.", argv[0], std::strerror(errno)));
  }
  Fd out_read(out_pipe[0]);
  Fd out_write(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    return std::unexpected(fmt::format("Could not run {}: {}.", argv[0], std::strerror(errno)));
  }
  Fd err_read(err_pipe[0]);
  Fd err_write(err_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, read never reports end of stream, and the loop below
  // would run until the deadline even after the program had exited.
  out_write.reset();
  err_write.reset();
  if (spawned != 0) {
    return std::unexpected(fmt::format("Could not run {}: {}.", argv[0], std::strerror(spawned)));
  }

  RunOutput output;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&output.out, &output.err};
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The remainder is cut to whole milliseconds, so 0.9 ms left counts as none. A zero or
    // negative time-out ends here before anything is read.
    if (left.count() <= 0) {
      output.timed_out = true;
      break;
    }
    // The cap keeps the cast to int in range. A longer time-out just goes round the loop again, as
    // poll answering 0 leaves no revents set.
    const int ready =
        ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      output.timed_out = true;  // cannot watch the program any more: treat as stuck
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN, because a pipe whose writers are gone may
      // report only POLLHUP.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll skips negative descriptors. The real one is still owned, and later closed, by its
        // Fd.
        fds[i].fd = -1;  // end of stream
        --open_streams;
      }
    }
  }

  // Both streams can end while the program still runs (it closed them, or
  // handed them to a child of its own), so the wait keeps the deadline too.
  if (output.timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    // After a kill the wait may block, since the end is certain to come; otherwise it looks every
    // 2 ms.
    const pid_t got = ::waitpid(pid, &status, output.timed_out ? 0 : WNOHANG);
    if (got == pid) {
      output.exit_code = exit_code_of(status);
      break;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      // With no status to be had, exit_code keeps its initial -1.
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Setting this makes the next waitpid block until the killed program is reaped.
      output.timed_out = true;
      ::kill(pid, SIGKILL);
      continue;
    }
    ::usleep(2000);
  }
  return output;
}

}  // namespace olvy_os::process
