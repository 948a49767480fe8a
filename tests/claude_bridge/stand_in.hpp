#pragma once

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "process/child.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"
#include "support/user_folders.hpp"

// A temporary HOME with the stand-in `claude`, `ssh` and `docker` scripts on
// PATH (after a folder of the test's own), journaling to a file of the test.
namespace olvy_os::claude_bridge::testing {

using olvy_os::testing::UserFolders;

inline std::filesystem::path stand_ins() {
  return std::filesystem::canonical(olvy_os::testing::built_program("tools/stand-ins"));
}

class StandInFolders {
 public:
  // `with_stand_ins`: the stand-ins folder on PATH, so `claude` is found there.
  explicit StandInFolders(bool with_stand_ins = true) {
    std::filesystem::create_directories(bin());
    const char* old_path = std::getenv("PATH");
    std::string path = bin().string();
    if (with_stand_ins) path += ":" + stand_ins().string();
    // The system folders for `sh` and the tools the stand-ins run; never a `claude`.
    path += std::string(":") + (old_path ? old_path : "/usr/bin:/bin");
    folders.set("PATH", path);
    folders.set("OLVY_CLAUDE_JOURNAL", journal_path().string());
    // The stand-in leaves the way a real tool does, with its memory still held.
    folders.set("ASAN_OPTIONS", "detect_leaks=0");
  }

  std::filesystem::path bin() const { return folders.base() / "bin"; }
  std::filesystem::path journal_path() const { return folders.base() / "journal.jsonl"; }

  std::vector<nlohmann::json> journal() const {
    std::vector<nlohmann::json> entries;
    if (!std::filesystem::exists(journal_path())) return entries;
    std::istringstream in(olvy_os::testing::read_file(journal_path()));
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line));
    return entries;
  }

  // The journal's entries of one kind ("start", "input", "ssh", ...).
  std::vector<nlohmann::json> journal(const std::string& event) const {
    std::vector<nlohmann::json> found;
    for (auto& entry : journal()) {
      if (entry.value("event", "") == event) found.push_back(entry);
    }
    return found;
  }

  // The user messages the tool read, in order; only those of process `pid` when given.
  std::vector<std::string> user_messages(std::optional<long> pid = std::nullopt) const {
    std::vector<std::string> texts;
    for (const auto& input : journal("input")) {
      if (pid && input["pid"] != *pid) continue;
      texts.push_back(
          nlohmann::json::parse(input["line"].get<std::string>())["message"]["content"]);
    }
    return texts;
  }

  // The bridge's log messages of one level that contain `part`.
  std::vector<std::string> bridge_log(std::string_view level, std::string_view part = "") const {
    std::vector<std::string> found;
    const std::string tag = "[olvy_os::claude_bridge][" + std::string(level) + "] ";
    for (const auto& line : folders.log_lines()) {
      if (line.find(tag) == std::string::npos) continue;
      std::string message = olvy_os::testing::log_message(line);
      if (message.find(part) != std::string::npos) found.push_back(std::move(message));
    }
    return found;
  }

  void set_script(const nlohmann::json& script) {
    const auto path = folders.base() / "script.json";
    olvy_os::testing::write_file(path, script.dump());
    folders.set("OLVY_CLAUDE_SCRIPT", path.string());
  }

  UserFolders folders;
};

inline std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

struct Ran {
  std::string out;
  std::string err;
  int status = -1;
};

// Starts the command, writes `input`, closes its input and reads both outputs
// to their end; the process is then reaped.
inline Ran run_to_end(const process::Command& command, const std::string& input = {}) {
  // A child that ends before reading all its input must fail the write, not the test.
  ::signal(SIGPIPE, SIG_IGN);
  auto child = process::Child::start(command);
  if (!child) throw std::runtime_error(child.error());
  std::string_view left = input;
  while (!left.empty()) {
    const ssize_t n = ::write(child->stdin_fd(), left.data(), left.size());
    if (n <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  child->close_stdin();
  auto out = child->take_stdout();
  auto err = child->take_stderr();
  Ran ran;
  // Both pipes drained together, so neither fills while the other is read.
  std::vector<pollfd> fds = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  char buffer[4096];
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        fds[i].fd = -1;
        --open_pipes;
        continue;
      }
      (i == 0 ? ran.out : ran.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  for (;;) {
    if (auto status = child->try_wait()) {
      ran.status = *status;
      break;
    }
    ::usleep(1000);
  }
  return ran;
}

}  // namespace olvy_os::claude_bridge::testing
