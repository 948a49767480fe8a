#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Opening addresses and paths with the system's handler, as a child process
// with an argument vector (never a shell) and a time limit.
namespace olvy_os::shell::opener {

// How long the system's opener may run before it is stopped.
inline constexpr std::chrono::seconds time_limit{20};

// Accepts http, https, mailto and tel addresses and absolute paths; refuses
// anything else, text that could read as an option, and control characters.
std::expected<void, std::string> check_target(std::string_view target);

// The argument vector that opens `target`: xdg-open when it is installed,
// else `gio open`.
std::vector<std::string> command_for(std::string_view target, bool have_xdg_open);

// Runs `argv` in a process group of its own with standard input from
// /dev/null and returns once it has started. A waiter thread reaps it; when it
// is still running after `limit`, its group is killed. `done`, when given,
// is called on that thread with the outcome.
std::expected<void, std::string> spawn_detached(
    std::vector<std::string> argv, std::chrono::milliseconds limit,
    std::function<void(std::expected<void, std::string>)> done = {});

// Checks `target` and opens it with the system's opener; failures after the
// start are logged.
std::expected<void, std::string> open(std::string_view target);

}  // namespace olvy_os::shell::opener
