// The runners of the command table's keychain/ rows, compiled apart from the
// table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "command/runner.hpp"
#include "keychain/commands.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&keychain::commands::keychain_delete)
OLVY_COMMAND_RUNNER(&keychain::commands::keychain_set)
OLVY_COMMAND_RUNNER(&keychain::commands::keychain_get)

}  // namespace olvy_os
