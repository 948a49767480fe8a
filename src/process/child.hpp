#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "posix/unique_fd.hpp"

// A long-lived child process with a pipe to its standard input. Dropping the
// handle closes the pipes but neither kills nor waits for the process:
// stopping it is always an explicit call.
namespace olvy_os::process {

// What to start and how.
struct Command {
  // A path, or a bare name looked up on the host's own PATH.
  std::string program;
  std::vector<std::string> arguments;
  // The child's whole environment; nothing inherits the host's.
  std::optional<std::vector<std::pair<std::string, std::string>>> environment;
  std::optional<std::filesystem::path> working_directory;
  // Standard output and standard error piped back; otherwise both go to /dev/null.
  bool pipe_output = false;
};

class Child {
 public:
  // Starts argv[0] (looked up on PATH) with the rest as its arguments, its
  // output streams to /dev/null.
  static std::expected<Child, std::string> spawn(const std::vector<std::string>& argv);

  static std::expected<Child, std::string> start(const Command& command);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }

  // The write end of the child's standard input, or -1 once closed.
  int stdin_fd() const { return stdin_.get(); }
  void close_stdin();

  // The read ends of a piped standard output and standard error; invalid when
  // not piped or already taken.
  posix::UniqueFd take_stdout() { return std::move(stdout_); }
  posix::UniqueFd take_stderr() { return std::move(stderr_); }

  // The exit status when the process has ended and was reaped now or
  // earlier; nothing while it still runs. Never blocks.
  std::optional<int> try_wait();

  // As try_wait, but a query the system refuses (the process was reaped
  // elsewhere, ...) is its error text instead of "still running".
  std::expected<std::optional<int>, std::string> poll_exit();

  // Sends SIGKILL and waits until the process has been reaped. Errors (the
  // process already gone or already reaped) are ignored.
  void kill_and_wait();

 private:
  explicit Child(pid_t pid) : pid_(pid) {}

  pid_t pid_ = -1;
  posix::UniqueFd stdin_;
  posix::UniqueFd stdout_;
  posix::UniqueFd stderr_;
  std::optional<int> status_;  // set once reaped
};

// An exit status from waitpid as a number: the exit code, or 128 plus the
// signal that ended the process.
int exit_code_of(int wait_status);

}  // namespace olvy_os::process
