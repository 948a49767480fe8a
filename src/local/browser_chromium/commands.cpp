#include "local/browser_chromium/commands.hpp"

#include "command/app.hpp"

namespace olvy_os::local::browser_chromium::commands {

command::Result<RelayStatus> chromium_status(const command::CommandContext& ctx) {
  return browser_chromium::chromium_status(ctx.app);
}

asio::awaitable<command::Result<std::string>> chromium_pairing_code(
    const command::CommandContext& ctx) {
  co_return co_await ensure_relay(ctx.app);
}

}  // namespace olvy_os::local::browser_chromium::commands
