#pragma once

#include <string>
#include <vector>

#include "command/context.hpp"
#include "runtime/asio.hpp"

// The pool's two commands. The pool is the host's `SessionPool`.
namespace olvy_os::claude_bridge::commands {

// Ends the pooled session of `helper_id`; false when none is pooled (one
// checked out by a running turn is not).
asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id);

// The keys currently pooled.
command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx);

}  // namespace olvy_os::claude_bridge::commands
