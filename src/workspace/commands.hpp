#pragma once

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

}  // namespace olvy_os::workspace::commands
