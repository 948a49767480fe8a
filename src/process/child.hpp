#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

// A long-lived child process with a pipe to its standard input; its output
// streams go to /dev/null. Dropping the handle closes the pipe but neither
// kills nor waits for the process: stopping it is always an explicit call.
namespace olvy_os::process {

class Child {
 public:
  // Starts argv[0] (looked up on PATH) with the rest as its arguments.
  static std::expected<Child, std::string> spawn(const std::vector<std::string>& argv);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }

  // The write end of the child's standard input, or -1 once closed.
  int stdin_fd() const { return stdin_fd_; }
  void close_stdin();

  // The exit status when the process has ended and was reaped now or
  // earlier; nothing while it still runs. Never blocks.
  std::optional<int> try_wait();

  // Sends SIGKILL and waits until the process has been reaped. Errors (the
  // process already gone or already reaped) are ignored.
  void kill_and_wait();

 private:
  Child(pid_t pid, int stdin_fd) : pid_(pid), stdin_fd_(stdin_fd) {}

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::optional<int> status_;  // set once reaped
};

// An exit status from waitpid as a number: the exit code, or 128 plus the
// signal that ended the process.
int exit_code_of(int wait_status);

}  // namespace olvy_os::process
