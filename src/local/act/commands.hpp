#pragma once

#include "command/context.hpp"

namespace olvy_os::local::act {

// The driving indicator's STOP button. Never fails.
main::Result<void> local_panic_stop(const main::CommandContext& ctx);

// The driving indicator's resume button. Never fails.
main::Result<void> local_driving_resume(const main::CommandContext& ctx);

}  // namespace olvy_os::local::act
