#pragma once

#include <string>
#include <vector>

#include "command/context.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"

// The workspace's commands, all synchronous. Each is a thin reader of the
// functions beside it and never uses the application handle.
namespace olvy_os::workspace::commands {

// No arguments; never fails.
main::Result<InitResult> init_workspace(const main::CommandContext& ctx);

// No arguments; never fails.
main::Result<WorkspaceInfo> get_workspace_info(const main::CommandContext& ctx);

// `path`: the textual test, for paths that may not exist yet.
main::Result<bool> is_path_accessible(const main::CommandContext& ctx, std::string path);

// `path`, `label`: fails only when the grant list could not be read or saved.
main::Result<std::vector<GrantedFolder>> grant_folder_access(const main::CommandContext& ctx,
                                                             std::string path, std::string label);

// `path`: fails only when the grant list could not be read or saved.
main::Result<std::vector<GrantedFolder>> revoke_folder_access(const main::CommandContext& ctx,
                                                              std::string path);

}  // namespace olvy_os::workspace::commands
