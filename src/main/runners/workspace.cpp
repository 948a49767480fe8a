// The runners of the command table's workspace/ rows, compiled apart from the
// table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "command/runner.hpp"
#include "workspace/commands.hpp"
#include "workspace/dialog_commands.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&workspace::commands::is_path_accessible)
OLVY_COMMAND_RUNNER(&workspace::commands::grant_folder_access)
OLVY_COMMAND_RUNNER(&workspace::commands::revoke_folder_access)
OLVY_COMMAND_RUNNER(&workspace::commands::get_workspace_info)
OLVY_COMMAND_RUNNER(&workspace::commands::init_workspace)
OLVY_COMMAND_RUNNER(&workspace::commands::set_watcher_paused)
OLVY_COMMAND_RUNNER(&workspace::commands::write_ke_to_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::sync_all_kes_to_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::read_ke_from_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::get_ke_disk_state)
OLVY_COMMAND_RUNNER(&workspace::commands::get_ke_id_by_path)
OLVY_COMMAND_RUNNER(&workspace::commands::delete_ke_by_id)
OLVY_COMMAND_RUNNER(&workspace::commands::delete_ke_from_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::cleanup_ke_duplicates)
OLVY_COMMAND_RUNNER(&workspace::commands::move_ke_on_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::ensure_ke_folder)
OLVY_COMMAND_RUNNER(&workspace::commands::delete_ke_folder)
OLVY_COMMAND_RUNNER(&workspace::commands::rename_ke_folder)
OLVY_COMMAND_RUNNER(&workspace::commands::open_workspace_folder)
OLVY_COMMAND_RUNNER(&workspace::commands::sync_skill_to_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::sync_all_skills_to_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::delete_skill_from_disk)
OLVY_COMMAND_RUNNER(&workspace::commands::pick_save_path)
OLVY_COMMAND_RUNNER(&workspace::commands::pick_folder_path)
OLVY_COMMAND_RUNNER(&workspace::commands::ensure_folder_at_path)
OLVY_COMMAND_RUNNER(&workspace::commands::export_to_path)
OLVY_COMMAND_RUNNER(&workspace::commands::export_bytes_to_path)

}  // namespace olvy_os
