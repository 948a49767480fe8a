// The runners of the rows of main/shell_command_table.cpp, one line per row; a
// missing line fails to link.

#include "command/runner.hpp"
#include "facilities/commands.hpp"
#include "facilities/window_commands.hpp"
#include "updater/commands.hpp"
#include "workspace/open_dialog.hpp"

namespace olvy_os {

// Supplies the runners for the calls a page makes to the host itself: app, process, updater,
// webview, window, event and dialog. The lines stand in the same order as the rows of the table,
// which makes the two easy to compare. The page-side name, the mode and the argument keys live
// only in the table row, so a new command needs an edit in both places.
OLVY_COMMAND_RUNNER(&facilities::commands::app_version)
OLVY_COMMAND_RUNNER(&facilities::commands::process_restart)
OLVY_COMMAND_RUNNER(&facilities::commands::resources_close)
OLVY_COMMAND_RUNNER(&updater::commands::check)
OLVY_COMMAND_RUNNER(&updater::commands::download_and_install)
OLVY_COMMAND_RUNNER(&facilities::commands::set_webview_zoom)
OLVY_COMMAND_RUNNER(&facilities::commands::scale_factor)
OLVY_COMMAND_RUNNER(&facilities::commands::shell_open)
OLVY_COMMAND_RUNNER(&facilities::commands::create_webview_window)
OLVY_COMMAND_RUNNER(&facilities::commands::window_destroy)
OLVY_COMMAND_RUNNER(&facilities::commands::window_close)
OLVY_COMMAND_RUNNER(&facilities::commands::outer_position)
OLVY_COMMAND_RUNNER(&facilities::commands::outer_size)
OLVY_COMMAND_RUNNER(&facilities::commands::window_title)
OLVY_COMMAND_RUNNER(&facilities::commands::set_window_title)
OLVY_COMMAND_RUNNER(&facilities::commands::get_all_windows)
OLVY_COMMAND_RUNNER(&facilities::commands::emit_to)
OLVY_COMMAND_RUNNER(&facilities::commands::event_listen)
OLVY_COMMAND_RUNNER(&workspace::commands::dialog_open)

}  // namespace olvy_os
