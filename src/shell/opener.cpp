/*
 * Hands an address or path to the desktop's own handler and follows the process it starts. A
 * target is checked first, then made into an argument vector, and only then is a child spawned.
 * Errors take two routes: a refused target or a failed start is returned to the caller, while the
 * fate of the running child is told later through a callback on a detached waiter thread.
 */
#include "shell/opener.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "log/log.hpp"

extern char** environ;

namespace olvy_os::shell::opener {
namespace {

constexpr std::string_view log_target = "olvy_os::shell::opener";

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// Tries the PATH entries in turn for an executable `name`, skipping empty ones; with PATH unset it
// looks in /usr/bin and /bin.
bool have_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    auto colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty()) {
      auto candidate = std::filesystem::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return fmt::format("ended with status {}", WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return fmt::format("was stopped by signal {}", WTERMSIG(status));
  return "ended";
}

}  // namespace

std::expected<void, std::string> check_target(std::string_view target) {
  if (target.empty()) return std::unexpected(std::string("There is nothing to open."));
  if (std::ranges::any_of(target, [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return std::unexpected(std::string("The address to open holds control characters."));
  }
  // Something must follow the scheme: "tel:" alone is refused, "tel:1" passes. As a target has to
  // begin with a scheme or "/", one beginning with "-" never reaches the opener as an option.
  for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
    if (starts_with_nocase(target, scheme) && target.size() > scheme.size()) return {};
  }
  if (target.front() == '/') return {};
  return std::unexpected(
      std::string("Only web, mail and telephone addresses and absolute paths can be opened."));
}

std::vector<std::string> command_for(std::string_view target, bool have_xdg_open) {
  if (have_xdg_open) return {"xdg-open", std::string(target)};
  return {"gio", "open", std::string(target)};
}

std::expected<void, std::string> spawn_detached(
    std::vector<std::string> argv, std::chrono::milliseconds limit,
    std::function<void(std::expected<void, std::string>)> done) {
  if (argv.empty()) return std::unexpected(std::string("There is no program to run."));
  std::vector<char*> raw;
  // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn; the
  // null ends the list.
  for (auto& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 means a new group numbered by the child's own pid, which is what lets the waiter kill
  // the whole group with `-pid`.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  // The host blocks SIGINT and SIGTERM for its signal thread; the child gets them back.
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int err = posix_spawnp(&pid, raw[0], &actions, &attributes, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns its error number rather than setting errno.
  if (err != 0) {
    return std::unexpected(fmt::format("Could not start {}: {}.", argv[0], std::strerror(err)));
  }

  // The thread outlives this call, so it takes its own copy of the program name. It runs even
  // without `done`, as an unreaped child would stay a zombie.
  std::thread([pid, limit, program = argv[0], done = std::move(done)] {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
      // WNOHANG answers 0 while the child runs. Asking before looking at the clock means a child
      // that has ended is reported by its status even when the deadline has passed.
      pid_t got = ::waitpid(pid, &status, WNOHANG);
      if (got == pid) break;
      if (got < 0 && errno != EINTR) {
        if (done) done(std::unexpected(fmt::format("Lost track of {}.", program)));
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        if (done) {
          done(std::unexpected(fmt::format("{} did not finish in time and was stopped.", program)));
        }
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!done) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      done({});
    } else {
      done(std::unexpected(fmt::format("{} {}.", program, describe_status(status))));
    }
  }).detach();
  return {};
}

std::expected<void, std::string> open(std::string_view target) {
  if (auto valid = check_target(target); !valid) return valid;
  auto argv = command_for(target, have_program("xdg-open"));
  return spawn_detached(std::move(argv), time_limit, [](std::expected<void, std::string> outcome) {
    // The target may be a private path: log the failure without it.
    if (!outcome)
      log::warn(log_target, "Opening with the system handler failed: " + outcome.error());
  });
}

}  // namespace olvy_os::shell::opener
