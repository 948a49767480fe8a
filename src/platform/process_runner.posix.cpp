/*
 * Runs a child to its end in the calling thread: pipes are made first, the child is spawned onto
 * them, poll moves its data, and waitpid collects its status. Failures up to the spawn come back
 * as a sentence; from then on the result is an outcome, even when polling or waiting fails. The
 * exchange stops when both output pipes close, the deadline passes or poll fails, and the same
 * deadline then bounds the wait for the exit.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "posix/unique_fd.hpp"

#include "platform/process_runner.hpp"

extern char** environ;

namespace olvy_os::platform {
namespace {

using Fd = posix::UniqueFd;

struct Pipe {
  Fd read;
  Fd write;
};

std::expected<Pipe, std::string> make_pipe() {
  int fds[2];
  // Close-on-exec from the moment of creation keeps a child started by another thread from
  // inheriting an end, which would hold back end-of-file here. The dup2 copies do not carry the
  // flag.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return std::unexpected(fmt::format("Could not make a pipe: {}.", std::strerror(errno)));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// Pairs each init with its destroy on every return path; copying is off because two owners would
// destroy the same structures twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Writing to a child that closed its input must not raise SIGPIPE in the
// host: the signal is blocked in this thread for the write and a pending one
// is consumed.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_set;
  sigset_t previous;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &previous);
  ssize_t written = ::write(fd, data, size);
  int saved = errno;
  if (written < 0 && saved == EPIPE) {
    // With a zero timeout sigtimedwait returns at once, so the loop ends when no SIGPIPE is
    // pending. This must precede the mask restore, which would deliver a signal still waiting.
    timespec zero{};
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return written;
}

void append_limited(std::string& out, const char* data, std::size_t size, std::size_t limit,
                    bool& truncated) {
  // With limit 10, 8 bytes held and 5 arriving, room is 2: two bytes are kept and truncated is
  // set. Exactly filling the limit does not set it.
  std::size_t room = out.size() < limit ? limit - out.size() : 0;
  if (size > room) truncated = true;
  out.append(data, std::min(size, room));
}

}  // namespace

std::string describe_ending(const ProcessOutcome& outcome, std::chrono::milliseconds time_limit) {
  // Checked first because a child killed at the limit normally carries signal 9 as well.
  if (outcome.timed_out) return fmt::format("did not finish within {} ms", time_limit.count());
  if (outcome.signal) return fmt::format("was ended by signal {}", *outcome.signal);
  if (outcome.exit_code) return fmt::format("exited with status {}", *outcome.exit_code);
  // Neither field is set when waitpid could not deliver a status.
  return "ended in a way that could not be read";
}

std::expected<ProcessOutcome, std::string> PosixProcessRunner::run_process(
    const ProcessRequest& request) {
  if (request.program.empty()) return std::unexpected("No program was named to run.");
  auto out = make_pipe();
  if (!out) return std::unexpected(out.error());
  auto err = make_pipe();
  if (!err) return std::unexpected(err.error());
  std::optional<Pipe> in;
  if (request.standard_input) {
    auto made = make_pipe();
    if (!made) return std::unexpected(made.error());
    in = std::move(*made);
  }

  SpawnSetup setup;
  if (in) {
    posix_spawn_file_actions_adddup2(&setup.actions, in->read.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions, out->write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err->write.get(), STDERR_FILENO);
  std::string directory =
      request.working_directory ? request.working_directory->string() : std::string();
  // The actions run in the child before the program is executed, so a relative program path such
  // as ./tool is looked up from this directory.
  if (request.working_directory)
    posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());

  // The host blocks SIGINT and SIGTERM in its main thread and may ignore
  // SIGPIPE; a child must start with neither inherited.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  // A group of its own, so a time-out ends the child's own children too.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  // The attributes above take effect only through these flags. Group 0 makes the child's pid its
  // group id, which kill(-pid) relies on.
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argv_storage;
  argv_storage.reserve(request.arguments.size() + 1);
  argv_storage.push_back(request.program);
  argv_storage.insert(argv_storage.end(), request.arguments.begin(), request.arguments.end());
  // These pointers lead into argv_storage, which must be complete first: a later push_back could
  // move the strings.
  std::vector<char*> argv;
  for (auto& argument : argv_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawned = request.program.find('/') == std::string::npos
                    ? posix_spawnp(&pid, request.program.c_str(), &setup.actions, &setup.attributes,
                                   argv.data(), environ)
                    : posix_spawn(&pid, request.program.c_str(), &setup.actions, &setup.attributes,
                                  argv.data(), environ);
  // The spawn functions return the error number themselves instead of setting errno.
  if (spawned != 0) {
    return std::unexpected(
        fmt::format("Could not start {}: {}.", request.program, std::strerror(spawned)));
  }

  // While the parent held a write end, its own read would never see end-of-file.
  out->write.reset();
  err->write.reset();
  Fd input_end;
  // Non-blocking, because a blocking write to a full pipe could wait for a child that is itself
  // waiting for its output to be read.
  if (in) {
    in->read.reset();
    input_end = std::move(in->write);
    ::fcntl(input_end.get(), F_SETFL, ::fcntl(input_end.get(), F_GETFL) | O_NONBLOCK);
  }
  Fd output_end = std::move(out->read);
  Fd error_end = std::move(err->read);

  ProcessOutcome outcome;
  std::size_t input_written = 0;
  const std::string empty;
  const std::string& input = request.standard_input ? *request.standard_input : empty;
  if (input_end.get() >= 0 && input.empty()) input_end.reset();

  const auto deadline = std::chrono::steady_clock::now() + request.time_limit;
  char buffer[65536];
  while (output_end.get() >= 0 || error_end.get() >= 0) {
    std::vector<pollfd> fds;
    if (output_end.get() >= 0) fds.push_back({output_end.get(), POLLIN, 0});
    if (error_end.get() >= 0) fds.push_back({error_end.get(), POLLIN, 0});
    if (input_end.get() >= 0) fds.push_back({input_end.get(), POLLOUT, 0});
    int wait_ms = -1;
    if (request.time_limit.count() > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Less than a whole millisecond left truncates to 0 and counts as timed out.
      if (left.count() <= 0) {
        outcome.timed_out = true;
        break;
      }
      // The extra millisecond makes up for truncation, so poll does not wake just before the
      // deadline. With 90,000 ms left it waits 60,000, then the loop works out the rest.
      wait_ms = static_cast<int>(std::min<long long>(left.count() + 1, 60'000));
    }
    int ready = ::poll(fds.data(), fds.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (const auto& entry : fds) {
      if (entry.revents == 0) continue;
      if (entry.fd == input_end.get()) {
        ssize_t n = write_without_sigpipe(entry.fd, input.data() + input_written,
                                          input.size() - input_written);
        if (n > 0) input_written += static_cast<std::size_t>(n);
        // A child that stops reading only ends the input, not the run; after a partial write the
        // next round goes on from input_written.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || input_written == input.size())
          input_end.reset();
        continue;
      }
      ssize_t n = ::read(entry.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      bool is_output = entry.fd == output_end.get();
      if (n <= 0) {
        (is_output ? output_end : error_end).reset();
        continue;
      }
      // Reading goes on past the limit so the child does not block on a full pipe.
      append_limited(is_output ? outcome.standard_output : outcome.standard_error, buffer,
                     static_cast<std::size_t>(n), request.output_limit, outcome.output_truncated);
    }
  }

  // A grandchild that left the group may still hold the pipes; stop reading.
  output_end.reset();
  error_end.reset();
  input_end.reset();

  int status = 0;
  pid_t waited = 0;
  // A child may close its output and go on running: the time limit still holds.
  while (!outcome.timed_out && request.time_limit.count() > 0) {
    // 0 means still running. Once the pid is returned the child is reaped and status is final, so
    // the blocking wait below is skipped.
    waited = ::waitpid(pid, &status, WNOHANG);
    if (waited != 0 && !(waited < 0 && errno == EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timed_out = true;
      break;
    }
    ::usleep(2000);
  }
  // The child has not been reaped here, so its pid cannot have passed to another process.
  // Resetting waited to 0 then forces the blocking wait that collects it.
  if (outcome.timed_out) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    waited = 0;
  }
  while (waited == 0 || (waited < 0 && errno == EINTR)) waited = ::waitpid(pid, &status, 0);
  if (waited == pid) {
    if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

}  // namespace olvy_os::platform
