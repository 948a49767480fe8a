#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/process_runner.hpp"

// Claude Code processes outlive a crashed host. Every tool process started is
// listed in a file in the home folder, and the next start-up ends those that
// still look like this host's tool processes.
namespace olvy_os::claude_bridge {

inline constexpr const char* pid_list_name = ".olvy-os-claude-pids";

// The home folder joined with ".olvy-os-claude-pids".
std::filesystem::path pid_list_path();

// Appends the id as one line in one write, so concurrent callers never
// interleave. Every failure is ignored.
void track_spawned_pid(std::uint32_t pid);

// Removes this user's "olvy-mcp-*" folders in `folder` whose owning host is
// gone (`is_stale_mcp_folder`): they hold a bearer token in the clear. A live
// host's folders, links and others' folders are left alone; failures are
// ignored.
void remove_stale_mcp_folders(const std::filesystem::path& folder);

// First removes stale MCP folders from the runtime folder. Then, for each listed id whose command
// line (from `ps`) holds both "claude" and "stream-json", runs `kill -TERM` with it; then deletes
// the list and logs how many it ended, when any. Waits for `ps` and `kill`; never fails. Called
// once by the set-up step on the main thread.
void sweep_orphaned_sessions(platform::ProcessRunner& runner);

}  // namespace olvy_os::claude_bridge
