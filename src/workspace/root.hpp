#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/grants.hpp"

// The workspace root and the secure store: the two folders every other part
// of the host finds through these rules. Both are recomputed on every call.
namespace olvy_os::workspace {

inline constexpr std::string_view default_folder_name = "VeziRA";
inline constexpr std::string_view workspace_dir_variable = "OLVY_WORKSPACE_DIR";
inline constexpr std::string_view settings_file_name = "workspace.json";
inline constexpr std::string_view settings_version = "1.0.0";

// What the two folder rules read from the process's surroundings.
struct Environment {
  std::optional<std::filesystem::path> home;    // nothing when it cannot be determined
  std::optional<std::filesystem::path> config;  // the per-user configuration folder
  std::optional<std::string> workspace_dir;     // OLVY_WORKSPACE_DIR when set and valid UTF-8
};

// Reads HOME, XDG_CONFIG_HOME and OLVY_WORKSPACE_DIR now.
Environment current_environment();

// The home folder (or "/tmp") joined with OLVY_WORKSPACE_DIR (or "VeziRA"): an
// absolute value replaces the base, a relative one lies under it, an empty one
// makes the base itself the root.
std::filesystem::path root_path_in(const Environment& env);

// The root's ".config" when OLVY_WORKSPACE_DIR is set, else the configuration
// folder's "VeziRA", else (no configuration folder) the root's ".config".
std::filesystem::path secure_store_dir_in(const Environment& env);

std::filesystem::path get_root_path();

// Does not create the folder.
std::filesystem::path secure_store_dir();

// workspace.json in the secure store.
std::filesystem::path settings_path();

// The settings as first written: "created_at", an empty "granted_folders", "version".
nlohmann::json initial_settings(std::chrono::system_clock::time_point now);

// workspace.json's exact form: two-space indentation, keys ascending at every
// level, no trailing newline.
std::string settings_text(const nlohmann::json& settings);

struct InitResult {
  bool created = false;  // the root did not exist before
  std::string root_path;
};

void to_json(nlohmann::ordered_json& out, const InitResult& result);
void to_json(nlohmann::json& out, const InitResult& result);

struct WorkspaceInfo {
  std::string root_path;
  std::string workspace_path;
  bool exists = false;
  std::vector<GrantedFolder> granted_folders;
  std::uint64_t storage_bytes = 0;
};

void to_json(nlohmann::ordered_json& out, const WorkspaceInfo& info);
void to_json(nlohmann::json& out, const WorkspaceInfo& info);

// Creates the tree under the root ("workspace", its "knowledge" and "skills",
// ".config" with mode 0700 and ".access"), and on a fresh root writes the
// initial workspace.json unless the secure store already holds one. Every
// failure is ignored; never fails.
InitResult init_workspace();

// Never fails: unreadable grants read as an empty list.
WorkspaceInfo get_workspace_info();

// Bytes under `folder`, links counted by their own size and never followed;
// folders and entries that cannot be read count 0.
std::uint64_t dir_size(const std::filesystem::path& folder);

}  // namespace olvy_os::workspace
