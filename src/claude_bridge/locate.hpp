#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_runner.hpp"

// Finding the user's Claude Code tool and accepting a path to it only when it
// is one of the known installations. Nothing here writes or logs anything.
namespace olvy_os::claude_bridge {

inline constexpr const char* binary_not_found_text =
    "Claude Code binary not found. Install Claude Code or set the path in Settings > Advanced.";

// $HOME, else the password database's entry; nothing when neither is known.
std::optional<std::filesystem::path> known_home();

// The fixed install locations, the home folder's four only when a home is given.
std::vector<std::filesystem::path> get_candidate_paths(
    const std::optional<std::filesystem::path>& home);
std::vector<std::filesystem::path> get_candidate_paths();

// The first candidate location that exists (following links).
std::optional<std::filesystem::path> first_existing_candidate();

// The first executable `claude` on this process's own PATH, as found there
// (links not resolved).
std::optional<std::filesystem::path> find_on_search_path();

// The canonical path when `path` is a regular executable file named `claude`
// (after every link) that is the search-path hit or a candidate location;
// otherwise the sentence saying why not.
std::expected<std::filesystem::path, std::string> validate_claude_binary(const std::string& path);

// The program a local launch runs: the accepted user path, else the
// search-path hit, else the first existing candidate; else binary_not_found_text.
std::expected<std::filesystem::path, std::string> resolve_local_binary(
    const std::optional<std::string>& user_path);

// The tool's `--version` output, trimmed, when the path passes validation and
// the tool exits with status 0. Waits for the tool; 0 waits without a limit.
std::optional<std::string> get_claude_version(platform::ProcessRunner& runner,
                                              const std::string& path,
                                              std::chrono::milliseconds time_limit = {});

}  // namespace olvy_os::claude_bridge
