#include "local/act/commands.hpp"

#include "local/act/driving.hpp"

namespace olvy_os::local::act {

main::Result<void> local_panic_stop(const main::CommandContext& ctx) {
  panic_stop(ctx.app);
  return {};
}

main::Result<void> local_driving_resume(const main::CommandContext& ctx) {
  driving_resume(ctx.app);
  return {};
}

}  // namespace olvy_os::local::act
