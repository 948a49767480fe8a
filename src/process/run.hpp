#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

// Running a program to completion with its output captured. The program is
// named by an argument vector and found on the search path; no shell ever
// reads the arguments.
namespace olvy_os::process {

struct RunOutput {
  // The exit status, or 128 plus the signal number when a signal ended it.
  int exit_code = -1;
  bool timed_out = false;  // killed because the time-out passed first
  std::string out;
  std::string err;
};

inline constexpr std::chrono::milliseconds default_timeout{10'000};

// Starts argv[0] (looked up on PATH) with the rest as its arguments, standard
// input from /dev/null, and waits for it while collecting both output streams.
// When `timeout` passes first, the program is killed and reaped and the answer
// has timed_out set. Fails only when the program could not be started.
// Callable from any thread; blocks the caller.
std::expected<RunOutput, std::string> run(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds timeout = default_timeout);

}  // namespace olvy_os::process
