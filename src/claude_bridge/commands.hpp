#pragma once

#include <string>
#include <vector>

#include "claude_bridge/launch.hpp"
#include "claude_bridge/prompt_runner.hpp"
#include "claude_bridge/status.hpp"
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

// The pool's commands and the prompt runner. The pool is the host's `SessionPool`.
namespace olvy_os::claude_bridge::commands {

// Runs one companion turn (see claude_bridge/prompt_runner.hpp); rejected
// only when no process can be launched.
asio::awaitable<command::Result<RunPromptResult>> run_prompt(
    const command::CommandContext& ctx, command::opt<ConnectionConfig> connection,
    std::string system_prompt, std::string user_content, std::string message_id,
    command::opt<std::string> helper_id, command::opt<std::string> turn_context,
    command::opt<std::string> turn_context_volatile, command::opt<std::string> api_base_url,
    command::opt<std::string> jwt_token, command::opt<std::string> conversation_id,
    command::opt<bool> ephemeral);

// Ends the pooled session of `helper_id`; false when none is pooled (one
// checked out by a running turn is not).
asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id);

// The keys currently pooled.
command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx);

// Replaces the pooled session of `helper_id` by one seeded with its
// instructions and `summary` (see claude_bridge/compaction.hpp); true when the
// replacement is pooled.
asio::awaitable<command::Result<bool>> compact_session(const command::CommandContext& ctx,
                                                       std::string helper_id, std::string summary,
                                                       command::opt<std::string> api_base_url,
                                                       command::opt<std::string> jwt_token,
                                                       command::opt<std::string> conversation_id);

// The status queries (see claude_bridge/status.hpp). Each waits for the tool,
// at most the host's status-query limit: run on the blocking pool.
command::Result<BillingInfo> get_billing_mode(const command::CommandContext& ctx);
command::Result<ClaudeAuth> get_claude_auth(const command::CommandContext& ctx);
command::Result<ConnectionTest> test_claude_connection(const command::CommandContext& ctx,
                                                       command::opt<std::string> binary_path);
command::Result<ClaudeCodeDetection> detect_claude_code(const command::CommandContext& ctx);

}  // namespace olvy_os::claude_bridge::commands
