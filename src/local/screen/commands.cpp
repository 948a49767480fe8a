#include "local/screen/commands.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/ax/live.hpp"
#include "local/screen/settings.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::screen::commands {

command::Result<bool> local_accessibility_status(const command::CommandContext& ctx) {
  return ctx.app.machine().permissions.accessibility_trusted();
}

command::Result<bool> local_accessibility_request(const command::CommandContext& ctx) {
  const bool trusted = ax::live::ax_request_trust_live(ctx.app.machine().permissions);
  log::info("olvy_os::local::screen",
            fmt::format("[machine] Accessibility requested — trusted={}", trusted));
  return trusted;
}

command::Result<void> local_open_accessibility_settings(const command::CommandContext& ctx) {
  return screen::local_open_accessibility_settings(ctx.app);
}

}  // namespace olvy_os::local::screen::commands
