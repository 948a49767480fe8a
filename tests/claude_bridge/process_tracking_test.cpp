/*
 * These tests cover the list of started process ids and the sweep that cleans up after earlier
 * runs. Starting a process appends its id to a file in the home folder; the sweep reads that file,
 * ends the listed processes that look like tool sessions, deletes the list and removes stale MCP
 * folders from the runtime folder. Real child processes and real folders are used, so each test
 * sets up its UserFolders before it touches the list or the runtime folder.
 */
#include "claude_bridge/process_tracking.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "claude_bridge/mcp_config.hpp"
#include "paths/paths.hpp"
#include "process/child.hpp"
#include "support/temp_dir.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;

// A process whose command line reads like a Claude Code tool process.
process::Child start_tool_look_alike() {
  // With "sh -c", the words after the script become $0 and its parameters. They do nothing in the
  // loop but show up in the command line, which is what the sweep judges by. The loop never ends
  // by itself, so an exit proves that a signal arrived.
  auto child = process::Child::spawn(
      {"sh", "-c", "while :; do sleep 0.2; done", "claude", "--output-format", "stream-json"});
  if (!child) throw std::runtime_error(child.error());
  return std::move(*child);
}

// Polls up to 1000 times with 10 ms between tries, about ten seconds, and returns nothing if the
// child is still running. A test then fails on the comparison instead of hanging.
std::optional<int> wait_for_exit(process::Child& child) {
  for (int i = 0; i < 1000; ++i) {
    if (auto status = child.try_wait()) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::vector<std::string> reaped_lines(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("orphaned Claude Code") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(ProcessTracking, AppendsOneLinePerStartedProcess) {
  UserFolders folders;
  track_spawned_pid(4242);
  track_spawned_pid(17);
  EXPECT_EQ(pid_list_path(), folders.home() / ".olvy-os-claude-pids");
  // Lines keep the order of the calls, not numeric order, and each one ends in a newline.
  EXPECT_EQ(read_file(pid_list_path()), "4242\n17\n");
}

TEST(ProcessTrackingConcurrency, LinesFromManyThreadsNeverInterleave) {
  UserFolders folders;
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // The ids run from 100000 to 107049, so all 400 are distinct and six digits long. A torn or
      // merged line would therefore show up as a wrong count or a wrong length.
      for (std::uint32_t i = 0; i < 50; ++i) track_spawned_pid(100000 + t * 1000 + i);
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> lines;
  std::istringstream in(read_file(pid_list_path()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 400u);
  std::sort(lines.begin(), lines.end());
  // std::unique only finds neighbouring duplicates, which is why the lines are sorted first.
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
  for (const auto& line : lines) EXPECT_EQ(line.size(), 6u) << line;
}

TEST(ProcessTracking, SweepEndsListedToolProcessesOnlyAndDeletesTheList) {
  platform::PosixProcessRunner runner;
  UserFolders folders;
  auto tool = start_tool_look_alike();
  auto bystander = process::Child::spawn({"sleep", "30"});
  ASSERT_TRUE(bystander.has_value()) << bystander.error();
  // Lines that are not ids are skipped; 0 and ids past the largest process id
  // would reach `kill` as a group or as every process and are never used.
  write_file(pid_list_path(),
             fmt::format("\nabc\n {} \r\n+{}\n0\n4294967295\n-1\n", tool.pid(), bystander->pid()));

  sweep_orphaned_sessions(runner);

  // A death by signal is reported as 128 plus the signal number, so SIGTERM gives 143.
  EXPECT_EQ(wait_for_exit(tool), 128 + SIGTERM) << "the look-alike gets SIGTERM";
  EXPECT_FALSE(bystander->try_wait().has_value()) << "a process without both words is left alone";
  EXPECT_FALSE(std::filesystem::exists(pid_list_path()));
  const auto lines = reaped_lines(folders);
  // One log line with a count of 1 shows that the bystander was not counted either.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[olvy_os::claude_bridge][INFO] [olvy-os] reaped 1 orphaned Claude Code "
                          "session(s) from a previous run"),
            std::string::npos)
      << lines[0];
  bystander->kill_and_wait();
}

TEST(ProcessTracking, SweepOfDeadIdsDeletesTheListAndLogsNothing) {
  platform::PosixProcessRunner runner;
  UserFolders folders;
  auto ended = process::Child::spawn({"true"});
  ASSERT_TRUE(ended.has_value());
  // Waiting for the exit also reaps the child. Until then its id would still belong to a zombie
  // process.
  ASSERT_EQ(wait_for_exit(*ended), 0);
  write_file(pid_list_path(), fmt::format("{}\n", ended->pid()));

  sweep_orphaned_sessions(runner);

  EXPECT_FALSE(std::filesystem::exists(pid_list_path()));
  EXPECT_TRUE(reaped_lines(folders).empty());
}

TEST(ProcessTracking, SweepWithoutAListDoesNothing) {
  platform::PosixProcessRunner runner;
  UserFolders folders;
  sweep_orphaned_sessions(runner);
  EXPECT_FALSE(std::filesystem::exists(pid_list_path()));
  EXPECT_TRUE(reaped_lines(folders).empty());
}

TEST(ProcessTracking, SweepRemovesStaleMcpFoldersButNotLinksOrOtherFolders) {
  platform::PosixProcessRunner runner;
  UserFolders folders;
  namespace fs = std::filesystem;
  const fs::path runtime = paths::runtime_dir();
  for (const auto& made :
       {runtime / "olvy-mcp-0001", folders.base() / "elsewhere", runtime / "other"}) {
    fs::create_directories(made);
  }
  write_file(runtime / "olvy-mcp-0001" / ".mcp.json", "{\"token\":\"old\"}");
  write_file(folders.base() / "elsewhere" / ".mcp.json", "{}");
  // The link's name carries the swept prefix, but its target lies outside the runtime folder.
  // Following it would delete the files in "elsewhere".
  fs::create_directory_symlink(folders.base() / "elsewhere", runtime / "olvy-mcp-link");
  write_file(runtime / "other" / "file", "kept");

  sweep_orphaned_sessions(runner);

  EXPECT_FALSE(fs::exists(runtime / "olvy-mcp-0001"));
  ASSERT_TRUE(fs::exists(runtime / "other"));
  EXPECT_TRUE(fs::is_symlink(runtime / "olvy-mcp-link"));
  EXPECT_TRUE(fs::exists(folders.base() / "elsewhere" / ".mcp.json"));
  EXPECT_TRUE(fs::exists(runtime / "other" / "file"));
}

TEST(ProcessTracking, SweepRemovesOnlyTheMcpFoldersOfHostsThatAreGone) {
  platform::PosixProcessRunner runner;
  UserFolders folders;
  namespace fs = std::filesystem;
  const fs::path runtime = paths::runtime_dir();
  // A host that has ended: a child that ran and was reaped.
  const pid_t gone = ::fork();
  // The child leaves through _exit so that it runs none of the test program's exit handlers and
  // flushes none of its copied buffers.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  struct Case {
    const char* folder;
    std::optional<std::string> owner;  // nothing: no owner file
    bool with_token;
    bool stays;
  };
  const std::string live = owner_text_of_this_process();
  // An owner note holds a process id and a second number, and both must fit a living process.
  // "reused-id" has the id of this very process but the wrong second number, so its folder goes.
  // Without an owner note the token file decides: with one the folder is a leftover, without one a
  // host may still be filling it, so it stays.
  const Case cases[] = {
      {"olvy-mcp-live", live, true, true},
      {"olvy-mcp-gone", std::to_string(gone) + " 12345\n", true, false},
      {"olvy-mcp-reused-id", std::to_string(::getpid()) + " 1\n", true, false},
      {"olvy-mcp-garbled", "not an owner", true, false},
      {"olvy-mcp-old", std::nullopt, true, false},
      {"olvy-mcp-being-made", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    fs::create_directories(runtime / c.folder);
    if (c.owner) write_file(runtime / c.folder / "owner", *c.owner);
    if (c.with_token) write_file(runtime / c.folder / ".mcp.json", "{\"token\":\"t\"}");
  }

  sweep_orphaned_sessions(runner);

  for (const Case& c : cases) EXPECT_EQ(fs::exists(runtime / c.folder), c.stays) << c.folder;
}

}  // namespace
}  // namespace olvy_os::claude_bridge
