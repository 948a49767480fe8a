#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command/context.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"

// The workspace's commands, all synchronous. Each is a thin reader of the
// functions beside it.
namespace olvy_os::workspace::commands {

// No arguments; never fails.
command::Result<InitResult> init_workspace(const command::CommandContext& ctx);

// No arguments; never fails.
command::Result<WorkspaceInfo> get_workspace_info(const command::CommandContext& ctx);

// `path`: the textual test, for paths that may not exist yet.
command::Result<bool> is_path_accessible(const command::CommandContext& ctx, std::string path);

// `path`, `label`: fails only when the grant list could not be read or saved.
command::Result<std::vector<GrantedFolder>> grant_folder_access(const command::CommandContext& ctx,
                                                                std::string path,
                                                                std::string label);

// `path`: fails only when the grant list could not be read or saved.
command::Result<std::vector<GrantedFolder>> revoke_folder_access(const command::CommandContext& ctx,
                                                                 std::string path);

// `paused`: holds back every file-watcher event until cleared; never fails.
command::Result<void> set_watcher_paused(const command::CommandContext& ctx, bool paused);

// The knowledge-entry files. Paths named `...Path` are relative to the
// knowledge folder except `absPath` and `keepPath`, which are absolute.
command::Result<std::string> write_ke_to_disk(const command::CommandContext& ctx, std::string title,
                                              std::string content, std::string folder_path,
                                              std::string frontmatter_json);
command::Result<int> sync_all_kes_to_disk(const command::CommandContext& ctx,
                                          std::string entries_json);
command::Result<nlohmann::ordered_json> read_ke_from_disk(const command::CommandContext& ctx,
                                                          std::string abs_path);
command::Result<nlohmann::ordered_json> get_ke_disk_state(const command::CommandContext& ctx);
command::Result<std::optional<std::string>> get_ke_id_by_path(const command::CommandContext& ctx,
                                                              std::string abs_path);
command::Result<bool> delete_ke_by_id(const command::CommandContext& ctx, std::string ke_id);
command::Result<bool> delete_ke_from_disk(const command::CommandContext& ctx, std::string rel_path);
command::Result<int> cleanup_ke_duplicates(const command::CommandContext& ctx, std::string ke_id,
                                           std::string keep_path);
command::Result<void> move_ke_on_disk(const command::CommandContext& ctx, std::string from_path,
                                      std::string to_path);
command::Result<void> ensure_ke_folder(const command::CommandContext& ctx, std::string folder_path);
command::Result<void> delete_ke_folder(const command::CommandContext& ctx, std::string folder_path);
command::Result<void> rename_ke_folder(const command::CommandContext& ctx, std::string old_path,
                                       std::string new_path);
// `subfolder` is relative to the root's "workspace" folder; opened in the
// file manager, never waited for.
command::Result<void> open_workspace_folder(const command::CommandContext& ctx,
                                            std::string subfolder);

// The skill folders; each answers the number of files written.
command::Result<int> sync_skill_to_disk(const command::CommandContext& ctx, std::string skill_json);
command::Result<int> sync_all_skills_to_disk(const command::CommandContext& ctx,
                                             std::string skills_json);
command::Result<bool> delete_skill_from_disk(const command::CommandContext& ctx, std::string slug);

}  // namespace olvy_os::workspace::commands
