#pragma once

#include "command/context.hpp"

namespace olvy_os::local::act::commands {

// The driving indicator's STOP button. Never fails.
command::Result<void> local_panic_stop(const command::CommandContext& ctx);

// The driving indicator's resume button. Never fails.
command::Result<void> local_driving_resume(const command::CommandContext& ctx);

}  // namespace olvy_os::local::act::commands
