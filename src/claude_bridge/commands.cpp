#include "claude_bridge/commands.hpp"

#include "claude_bridge/session_pool.hpp"
#include "command/app.hpp"

namespace olvy_os::claude_bridge::commands {

asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id) {
  co_return kill_pooled_session(ctx.app.state<SessionPool>(), helper_id);
}

command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx) {
  return ctx.app.state<SessionPool>().keys();
}

}  // namespace olvy_os::claude_bridge::commands
