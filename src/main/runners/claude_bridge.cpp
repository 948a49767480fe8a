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
OLVY_COMMAND_RUNNER(&claude_bridge::commands::compact_session)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::get_billing_mode)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::get_claude_auth)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::test_claude_connection)
OLVY_COMMAND_RUNNER(&claude_bridge::commands::detect_claude_code)

}  // namespace olvy_os
