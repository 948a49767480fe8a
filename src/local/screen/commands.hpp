#pragma once

#include "command/context.hpp"

// The Accessibility permission as the interface sees it.
namespace olvy_os::local::screen::commands {

// Whether this process is a trusted accessibility client. Never prompts.
command::Result<bool> local_accessibility_status(const command::CommandContext& ctx);

// Lets the system show its Accessibility prompt; answers whether the process
// is trusted now.
command::Result<bool> local_accessibility_request(const command::CommandContext& ctx);

// Opens the Accessibility pane of System Settings.
command::Result<void> local_open_accessibility_settings(const command::CommandContext& ctx);

}  // namespace olvy_os::local::screen::commands
