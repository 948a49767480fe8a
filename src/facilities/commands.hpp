#pragma once

#include <cstdint>
#include <string>

#include "command/context.hpp"

// The shell's own commands that pages call by "plugin:<group>|<name>": the
// app's version, restarting the process, releasing a resource.
namespace olvy_os::facilities::commands {

// "plugin:app|version": the running version, "2.0.12".
command::Result<std::string> app_version(const command::CommandContext& ctx);

// "plugin:process|restart": ends the event loop and starts the program again.
command::Result<void> process_restart(const command::CommandContext& ctx);

// "plugin:resources|close": releases the resource `rid`. The only resources a
// page holds are offered updates.
command::Result<void> resources_close(const command::CommandContext& ctx, std::int64_t rid);

}  // namespace olvy_os::facilities::commands
