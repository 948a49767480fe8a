#pragma once

#include <optional>

#include "command/context.hpp"
#include "local/host/platform.hpp"

// The host's platform and capabilities, and the calendar and microphone
// permissions as the interface sees them. Requests return at once; the
// user's answer shows in later status readings.
namespace olvy_os::local::host::commands {

command::Result<HostPlatform> host_platform(const command::CommandContext& ctx);
command::Result<LocalCapabilities> local_platform_capabilities(const command::CommandContext& ctx);

command::Result<std::optional<bool>> local_calendar_request(const command::CommandContext& ctx);
command::Result<std::optional<bool>> local_calendar_status(const command::CommandContext& ctx);
command::Result<std::optional<bool>> local_microphone_request(const command::CommandContext& ctx);
command::Result<std::optional<bool>> local_microphone_status(const command::CommandContext& ctx);

// Open the matching System Settings pane; wait for the opener tool.
command::Result<void> local_open_calendar_settings(const command::CommandContext& ctx);
command::Result<void> local_open_microphone_settings(const command::CommandContext& ctx);

}  // namespace olvy_os::local::host::commands
