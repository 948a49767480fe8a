#include "workspace/commands.hpp"

#include "workspace/access.hpp"
#include "workspace/watcher.hpp"

namespace olvy_os::workspace::commands {

command::Result<InitResult> init_workspace(const command::CommandContext& /*ctx*/) {
  return workspace::init_workspace();
}

command::Result<WorkspaceInfo> get_workspace_info(const command::CommandContext& /*ctx*/) {
  return workspace::get_workspace_info();
}

command::Result<bool> is_path_accessible(const command::CommandContext& /*ctx*/, std::string path) {
  return workspace::is_path_accessible(path);
}

command::Result<std::vector<GrantedFolder>> grant_folder_access(
    const command::CommandContext& /*ctx*/, std::string path, std::string label) {
  return workspace::grant_folder_access(path, label);
}

command::Result<std::vector<GrantedFolder>> revoke_folder_access(
    const command::CommandContext& /*ctx*/, std::string path) {
  return workspace::revoke_folder_access(path);
}

command::Result<void> set_watcher_paused(const command::CommandContext& ctx, bool paused) {
  ctx.app.state<WatcherState>().set_paused(paused);
  return {};
}

}  // namespace olvy_os::workspace::commands
