/*
 * Hands the icon command's query and the context's application object to the lookup and returns
 * its answer unchanged.
 */
#include "local/app_icon/commands.hpp"

#include "local/app_icon/app_icon.hpp"

namespace olvy_os::local::app_icon::commands {

asio::awaitable<command::Result<std::optional<std::string>>> local_app_icon(
    const command::CommandContext& ctx, std::string app) {
  co_return co_await app_icon::local_app_icon(ctx.app, std::move(app));
}

}  // namespace olvy_os::local::app_icon::commands
