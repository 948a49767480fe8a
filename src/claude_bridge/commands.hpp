#pragma once

#include <string>
#include <vector>

#include "claude_bridge/turn.hpp"
#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

namespace olvy_os::claude_bridge {

// Sends the bridge's events to every window through the app's shell.
EventSink events_to_windows(const command::App& app);

// Sends `byo_auth_error` for `message_id`.
void emit_auth_error(const EventSink& sink, std::string_view message_id, std::string_view error);

}  // namespace olvy_os::claude_bridge

// The pool's two commands. The pool is the host's `SessionPool`.
namespace olvy_os::claude_bridge::commands {

// Ends the pooled session of `helper_id`; false when none is pooled (one
// checked out by a running turn is not).
asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id);

// The keys currently pooled.
command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx);

}  // namespace olvy_os::claude_bridge::commands
