#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/args.hpp"
#include "process/child.hpp"

// The one command every Claude Code process is started from, with the two
// files of the tool's own it prepares: the project settings in the working
// folder and the folder's trust flag in ~/.claude.json.
namespace olvy_os::claude_bridge {

// How a tool process is reached. `mode` is compared exactly: "ssh", "docker",
// anything else is a launch on this machine.
struct ConnectionConfig {
  std::string mode = "local";
  std::optional<std::string> binary_path;
  std::optional<std::string> docker_container;
  std::optional<std::string> ssh_host;
  std::optional<std::string> model;

  bool operator==(const ConnectionConfig&) const = default;
};

// Words of a variable's name (upper-cased, substring test) that keep it from a tool process.
inline constexpr std::string_view secret_name_words[] = {
    "SECRET",      "TOKEN",      "API_KEY",    "APIKEY",       "PASSWORD", "PASSWD",
    "PRIVATE_KEY", "ENCRYPTION", "CREDENTIAL", "DATABASE_URL", "DSN"};

// The tools the project settings let the tool use without asking.
inline constexpr std::string_view mcp_server_name = "olvy-tools";

// The working folder of every tool process: the home folder (or "/tmp") joined
// with "VeziRA". The workspace's override variable is never read here.
std::filesystem::path working_folder(const std::optional<std::filesystem::path>& home);

// The host's environment without secret-looking names and without any name or
// value that is not UTF-8, in the order the system lists them.
std::vector<std::pair<std::string, std::string>> build_safe_env();

// The command for `config`, or the sentence that refuses it (before anything
// is written). On success the working folder, its `.claude/settings.json` and
// the trust flag are prepared; their failures are ignored. Nothing is started.
std::expected<process::Command, std::string> build_spawn_command(
    const ConnectionConfig& config, const std::optional<std::filesystem::path>& mcp_config_path);

// The project settings document, as written.
std::string project_settings_text();

// Sets projects[<folder>].hasTrustDialogAccepted in the tool's user file
// `user_file`; leaves the file untouched when it cannot be read, is not a JSON
// object, or the flag is already true. The file is replaced whole, keeping its
// permission bits. Failures are ignored.
void accept_folder_trust(const std::filesystem::path& user_file,
                         const std::filesystem::path& folder);

// "\"text\"" with double quotes, backslashes and control characters escaped.
std::string quoted_text(std::string_view text);

}  // namespace olvy_os::claude_bridge

// The `connection` argument: an object with a text `mode`; null or missing
// optional keys are absent, other keys are ignored.
template <>
struct olvy_os::command::args::Reader<olvy_os::claude_bridge::ConnectionConfig> {
  static std::expected<olvy_os::claude_bridge::ConnectionConfig, std::string> read(
      const nlohmann::json& value);
};
