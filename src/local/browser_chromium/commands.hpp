#pragma once

#include <string>

#include "command/context.hpp"
#include "local/browser_chromium/relay.hpp"
#include "runtime/asio.hpp"

// The relay's own commands: its link status and the pairing code.
namespace olvy_os::local::browser_chromium::commands {

// Whether an extension is linked, and which browser; starts nothing.
command::Result<RelayStatus> chromium_status(const command::CommandContext& ctx);

// Starts the relay if it is not listening yet and answers the pairing code.
asio::awaitable<command::Result<std::string>> chromium_pairing_code(
    const command::CommandContext& ctx);

}  // namespace olvy_os::local::browser_chromium::commands
