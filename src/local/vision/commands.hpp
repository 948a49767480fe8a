#pragma once

#include <string>

#include "command/context.hpp"
#include "local/vision/capture.hpp"
#include "runtime/asio.hpp"

// The screen capture command and the Screen Recording permission commands.
namespace olvy_os::local::vision::commands {

// Every monitor, or the one `monitor` names: from a watch session's recent
// frames when they answer, else a fresh capture on the blocking pool.
asio::awaitable<command::Result<CaptureResult>> local_capture_screen(
    const command::CommandContext& ctx, command::opt<std::string> monitor);

// Whether the host may capture the screen; never prompts.
command::Result<bool> local_screen_recording_status(const command::CommandContext& ctx);

// Asks the system for Screen Recording and answers whether it is granted now.
command::Result<bool> local_screen_recording_request(const command::CommandContext& ctx);

// Opens the Screen Recording pane of System Settings.
command::Result<void> local_open_screen_recording_settings(const command::CommandContext& ctx);

}  // namespace olvy_os::local::vision::commands
