#include "workspace/commands.hpp"

#include "workspace/access.hpp"

namespace olvy_os::workspace::commands {

main::Result<InitResult> init_workspace(const main::CommandContext& /*ctx*/) {
  return workspace::init_workspace();
}

main::Result<WorkspaceInfo> get_workspace_info(const main::CommandContext& /*ctx*/) {
  return workspace::get_workspace_info();
}

main::Result<bool> is_path_accessible(const main::CommandContext& /*ctx*/, std::string path) {
  return workspace::is_path_accessible(path);
}

main::Result<std::vector<GrantedFolder>> grant_folder_access(const main::CommandContext& /*ctx*/,
                                                             std::string path, std::string label) {
  return workspace::grant_folder_access(path, label);
}

main::Result<std::vector<GrantedFolder>> revoke_folder_access(const main::CommandContext& /*ctx*/,
                                                              std::string path) {
  return workspace::revoke_folder_access(path);
}

}  // namespace olvy_os::workspace::commands
