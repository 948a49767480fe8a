#pragma once

#include <string>

#include "command/context.hpp"
#include "local/connect/connect.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::connect::commands {

// The system's default browser. Never fails.
command::Result<DefaultBrowser> browser_default(const command::CommandContext& ctx);

// Connects a browser or an application by name or bundle id; every wait (a
// card, macOS asking about Apple Events) runs on the blocking pool. `actor`
// names the companion that asked, on the card it raises.
asio::awaitable<command::Result<std::string>> local_connect_app(const command::CommandContext& ctx,
                                                                std::string app, std::string action,
                                                                command::opt<std::string> actor);

}  // namespace olvy_os::local::connect::commands
