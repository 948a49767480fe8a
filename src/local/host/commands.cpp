/*
 * Answers the interface's questions about the host and passes permission requests on to the
 * calendar and microphone modules. The permission handlers work on the machine's shared
 * permissions object, reached through the command context, and the status handlers convert its
 * reading with permission_answer. The two host handlers ignore the context.
 */
#include "local/host/commands.hpp"

#include "command/app.hpp"
#include "local/calendar.hpp"
#include "local/mic.hpp"
#include "local/permission_status.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::host::commands {

command::Result<HostPlatform> host_platform(const command::CommandContext&) {
  return host::host_platform();
}

command::Result<LocalCapabilities> local_platform_capabilities(const command::CommandContext&) {
  // The default member values are the whole answer; nothing is probed.
  return LocalCapabilities{};
}

command::Result<std::optional<bool>> local_calendar_request(const command::CommandContext& ctx) {
  auto& permissions = ctx.app.machine().permissions;
  calendar::calendar_request(permissions);
  // Read after the request was made, so the answer reflects the status at that point. The
  // microphone handler instead returns what its request function gives.
  return permission_answer(permissions.calendar_status());
}

command::Result<std::optional<bool>> local_calendar_status(const command::CommandContext& ctx) {
  return permission_answer(ctx.app.machine().permissions.calendar_status());
}

command::Result<std::optional<bool>> local_microphone_request(const command::CommandContext& ctx) {
  return mic::microphone_request(ctx.app.machine().permissions);
}

command::Result<std::optional<bool>> local_microphone_status(const command::CommandContext& ctx) {
  return permission_answer(ctx.app.machine().permissions.microphone_status());
}

command::Result<void> local_open_calendar_settings(const command::CommandContext& ctx) {
  return calendar::local_open_calendar_settings(ctx.app);
}

command::Result<void> local_open_microphone_settings(const command::CommandContext& ctx) {
  return mic::local_open_microphone_settings(ctx.app);
}

}  // namespace olvy_os::local::host::commands
