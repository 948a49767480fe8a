#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace olvy_os::platform {

struct ProcessRequest {
  // A path, or a bare name looked up on PATH.
  std::string program;
  // The arguments after the program name, passed as they are: no shell ever
  // sees them.
  std::vector<std::string> arguments;
  // Written to the child's standard input, which is then closed; without it
  // the child reads from /dev/null.
  std::optional<std::string> standard_input;
  std::optional<std::filesystem::path> working_directory;
  // 0 waits as long as the child runs.
  std::chrono::milliseconds time_limit{0};
  // Bytes kept per output stream; the rest is read and dropped.
  std::size_t output_limit = 16 * 1024 * 1024;
};

struct ProcessOutcome {
  std::optional<int> exit_code;  // when the child exited
  std::optional<int> signal;     // when a signal ended it
  bool timed_out = false;        // killed at the time limit
  bool output_truncated = false;
  std::string standard_output;
  std::string standard_error;

  bool succeeded() const { return exit_code == 0 && !timed_out; }
};

// "exited with status 2", "was ended by signal 9", "did not finish within 500 ms".
std::string describe_ending(const ProcessOutcome& outcome, std::chrono::milliseconds time_limit);

// Child processes with captured output. Blocking: run it on a blocking-pool
// thread (or a thread of its own), never on the main thread.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs the program to its end (or to the time limit, when the child and its
  // process group are killed) and answers its exit and output. An English
  // sentence when the program could not be started at all.
  virtual std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) = 0;
};

// The real runner: posix_spawn with pipes, the child in a process group of its
// own, signals reset to their defaults and nothing blocked.
class PosixProcessRunner final : public ProcessRunner {
 public:
  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override;
};

}  // namespace olvy_os::platform
