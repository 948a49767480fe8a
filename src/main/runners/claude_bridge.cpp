// The runners of the command table's claude_bridge/ rows, compiled apart from
// the table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "claude_bridge/commands.hpp"
#include "command/runner.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&claude_bridge::commands::run_prompt)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::kill_session)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::get_warm_sessions)

}  // namespace olvy_os
