#include "claude_bridge/commands.hpp"

#include "claude_bridge/session_pool.hpp"
#include "command/app.hpp"

namespace olvy_os::claude_bridge {

EventSink events_to_windows(const command::App& app) {
  return [&app](std::string event, nlohmann::ordered_json payload) {
    app.emit(std::move(event), std::move(payload));
  };
}

void emit_auth_error(const EventSink& sink, std::string_view message_id, std::string_view error) {
  sink("byo_auth_error", auth_error_payload(message_id, error));
}

}  // namespace olvy_os::claude_bridge

namespace olvy_os::claude_bridge::commands {

asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id) {
  co_return kill_pooled_session(ctx.app.state<SessionPool>(), helper_id);
}

command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx) {
  return ctx.app.state<SessionPool>().keys();
}

}  // namespace olvy_os::claude_bridge::commands
