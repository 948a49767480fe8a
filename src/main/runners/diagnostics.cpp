// The runners of the command table's diagnostics/ rows, compiled apart from the
// table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "command/runner.hpp"
#include "diagnostics/commands.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&diagnostics::commands::log_from_webview)
OLVY_COMMAND_RUNNER(&diagnostics::commands::read_log_tail)
OLVY_COMMAND_RUNNER(&diagnostics::commands::reveal_log_file)
OLVY_COMMAND_RUNNER(&diagnostics::commands::diagnostics_log_path)

}  // namespace olvy_os
