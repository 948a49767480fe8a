#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The folders the user has granted outside the workspace root: the
// "granted_folders" list of workspace.json, and one link per grant in the
// root's ".access" folder.
namespace olvy_os::workspace {

struct GrantedFolder {
  std::string path;        // exactly as passed to the grant, not canonicalised
  std::string label;       // display name
  std::string granted_at;  // Unix seconds as text

  bool operator==(const GrantedFolder&) const = default;
};

// Answers keep the declared key order (path, label, granted_at).
void to_json(nlohmann::ordered_json& out, const GrantedFolder& folder);
// Inside workspace.json the keys are sorted like the rest of the file.
void to_json(nlohmann::json& out, const GrantedFolder& folder);

// The stored list as the reading rule allows it: an array of objects each
// holding text "path", "label" and "granted_at". Nothing when the settings are
// not an object, lack the list, or any entry breaks the rule.
std::optional<std::vector<GrantedFolder>> read_granted_folders(const nlohmann::json& settings);

// The stored list; empty when workspace.json is missing or breaks the rule.
std::vector<GrantedFolder> load_granted_folders();

// The stored grants that open something: the list above without the
// ungrantable folders (below), which a store written before they were refused
// may still hold. Every access test reads grants through this.
std::vector<GrantedFolder> load_effective_granted_folders();

// The name of a grant's link in ".access": the path's last component, or
// "folder" when it has none (as for "/").
std::string access_link_name(std::string_view path_text);

// Refused for every grant, with the sentence below: the file-system root,
// every folder right below it ("/home", "/etc", "/usr", "/tmp", ...), the
// home folder and every folder above it (as written, or as they resolve),
// and text holding a NUL. Granting any of them would open every credential
// and setting of the user, or the system's, at once; the access tests also
// pass over such grants found stored.
inline constexpr std::string_view ungrantable_folder_text =
    "That path is outside the folders you granted and could not be resolved.";
bool is_ungrantable_folder(const std::filesystem::path& path);

// Adds a grant unless the path text holds a denied fragment, lies textually
// inside the root, or is already granted with exactly this text; those are
// answered with the stored list unchanged. An ungrantable folder (above) is
// refused with its sentence. A missing workspace.json is
// created; one that cannot be read or breaks the reading rule is left alone
// and the grant is refused with a sentence, as is a grant that could not be
// saved. Safe to call from any thread.
std::expected<std::vector<GrantedFolder>, std::string> grant_folder_access(
    std::string_view path_text, std::string_view label,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Removes every grant with exactly this path text, and its ".access" link when
// that link points at this path. Refuses, changing nothing, when workspace.json
// cannot be read, breaks the reading rule, or could not be saved.
std::expected<std::vector<GrantedFolder>, std::string> revoke_folder_access(
    std::string_view path_text);

}  // namespace olvy_os::workspace
