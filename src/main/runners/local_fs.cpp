// The runners of the command table's local_fs/ rows (see runners/workspace.cpp).

#include "command/runner.hpp"
#include "local_fs/commands.hpp"

namespace olvy_os {

OLVY_COMMAND_RUNNER(&local_fs::commands::open_file)
OLVY_COMMAND_RUNNER(&local_fs::commands::local_read_dir)
OLVY_COMMAND_RUNNER(&local_fs::commands::local_read_text_file)
OLVY_COMMAND_RUNNER(&local_fs::commands::local_read_file_base64)

}  // namespace olvy_os
