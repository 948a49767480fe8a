#include "local/act/commands.hpp"

#include "local/act/driving.hpp"

namespace olvy_os::local::act::commands {

command::Result<void> local_panic_stop(const command::CommandContext& ctx) {
  panic_stop(ctx.app);
  return {};
}

command::Result<void> local_driving_resume(const command::CommandContext& ctx) {
  driving_resume(ctx.app);
  return {};
}

}  // namespace olvy_os::local::act::commands
