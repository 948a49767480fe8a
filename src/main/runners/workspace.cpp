// The runners of the command table's workspace/ rows, compiled apart from the
// table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "command/runner.hpp"
#include "workspace/commands.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&workspace::commands::is_path_accessible)
OLVY_COMMAND_RUNNER(&workspace::commands::grant_folder_access)
OLVY_COMMAND_RUNNER(&workspace::commands::revoke_folder_access)
OLVY_COMMAND_RUNNER(&workspace::commands::get_workspace_info)
OLVY_COMMAND_RUNNER(&workspace::commands::init_workspace)
OLVY_COMMAND_RUNNER(&workspace::commands::set_watcher_paused)

}  // namespace olvy_os
