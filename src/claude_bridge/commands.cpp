/*
 * Adapts calls from a page to the Claude bridge: each command takes what it needs from the
 * context's app, packs or forwards the arguments, and wraps the answer in a command Result.
 * Prompt, kill and compact are coroutines, the first two leading to the prompt runner and the
 * session pool, the last to compaction. The status queries are plain functions that block their
 * thread while the tool answers. Two helpers outside the commands namespace build the event sink
 * and send the login error through it.
 */
#include "claude_bridge/commands.hpp"

#include "claude_bridge/compaction.hpp"
#include "claude_bridge/session_pool.hpp"
#include "command/app.hpp"
#include "command/guarded.hpp"
#include "command/host_events.hpp"
#include "platform/services.hpp"

namespace olvy_os::claude_bridge {

// The sink keeps a reference to the app, not a copy, so the app must outlive every copy of the
// sink, including those held by sessions launched with it.
EventSink events_to_windows(const command::App& app) {
  return [&app](std::string event, nlohmann::ordered_json payload) {
    app.emit(std::move(event), std::move(payload));
  };
}

void emit_auth_error(const EventSink& sink, std::string_view message_id, std::string_view error) {
  sink(std::string(command::host_events::auth_error), auth_error_payload(message_id, error));
}

}  // namespace olvy_os::claude_bridge

namespace olvy_os::claude_bridge::commands {

// The text arguments are taken by value so that the coroutine frame owns them across suspensions.
// The app is only referenced and must stay alive until the turn has finished.
asio::awaitable<command::Result<RunPromptResult>> run_prompt(
    const command::CommandContext& ctx, command::opt<ConnectionConfig> connection,
    std::string system_prompt, std::string user_content, std::string message_id,
    command::opt<std::string> helper_id, command::opt<std::string> turn_context,
    command::opt<std::string> turn_context_volatile, command::opt<std::string> api_base_url,
    command::opt<std::string> jwt_token, command::opt<std::string> conversation_id,
    command::opt<bool> ephemeral) {
  // A missing connection becomes a default ConnectionConfig and a missing ephemeral becomes false.
  // The other optional fields are passed on as they came, so the runner can still tell an absent
  // value from an empty one.
  PromptRequest request{.connection = connection.value_or(ConnectionConfig{}),
                        .system_prompt = std::move(system_prompt),
                        .user_content = std::move(user_content),
                        .message_id = std::move(message_id),
                        .helper_id = std::move(helper_id),
                        .turn_context = std::move(turn_context),
                        .turn_context_volatile = std::move(turn_context_volatile),
                        .api_base_url = std::move(api_base_url),
                        .jwt_token = std::move(jwt_token),
                        .conversation_id = std::move(conversation_id),
                        .ephemeral = ephemeral.value_or(false)};
  co_return co_await claude_bridge::run_prompt(ctx.app, std::move(request));
}

asio::awaitable<command::Result<bool>> kill_session(const command::CommandContext& ctx,
                                                    std::string helper_id) {
  co_return kill_pooled_session(get_pool(ctx.app), helper_id);
}

command::Result<std::vector<std::string>> get_warm_sessions(const command::CommandContext& ctx) {
  return get_pool(ctx.app).keys();
}

// The base URL and the token count only as a pair: with just one of them, the replacement session
// is launched without an MCP configuration.
asio::awaitable<command::Result<bool>> compact_session(const command::CommandContext& ctx,
                                                       std::string helper_id, std::string summary,
                                                       command::opt<std::string> api_base_url,
                                                       command::opt<std::string> jwt_token,
                                                       command::opt<std::string> conversation_id) {
  // Named, not a temporary of the co_await expression, which GCC 12 destroys twice.
  CompactRequest request{.helper_id = std::move(helper_id),
                         .summary = std::move(summary),
                         .api_base_url = std::move(api_base_url),
                         .jwt_token = std::move(jwt_token),
                         .conversation_id = std::move(conversation_id)};
  // False is an ordinary answer here, not an error: it covers a blank summary, a key with no
  // pooled session, a compaction already running for the key, and a replacement that failed to
  // launch or to boot. In the last two cases the old session goes back to the pool.
  const bool pooled = co_await claude_bridge::compact_session(ctx.app, std::move(request));
  co_return pooled;
}

// The context is unnamed because this query uses neither the app's process service nor its time
// limit.
command::Result<BillingInfo> get_billing_mode(const command::CommandContext&) {
  return command::guarded("Failed to look for Claude Code",
                          [] { return command::Result<BillingInfo>(billing_info()); });
}

// The time limit is read from the host's BridgeTimings state on each call, so the status queries
// that launch the tool share one setting.
command::Result<ClaudeAuth> get_claude_auth(const command::CommandContext& ctx) {
  return command::guarded("Failed to read the Claude Code login", [&] {
    return command::Result<ClaudeAuth>(claude_auth(
        ctx.app.machine().processes, ctx.app.state<BridgeTimings>().status_query_limit));
  });
}

// The path is handed on still optional, leaving the choice of binary to test_connection when none
// is given. Unlike the other queries, this one also needs the machine's clock.
command::Result<ConnectionTest> test_claude_connection(const command::CommandContext& ctx,
                                                       command::opt<std::string> binary_path) {
  return command::guarded("Failed to test Claude Code", [&] {
    return command::Result<ConnectionTest>(
        test_connection(ctx.app.machine().processes, ctx.app.machine().clock, binary_path,
                        ctx.app.state<BridgeTimings>().status_query_limit));
  });
}

command::Result<ClaudeCodeDetection> detect_claude_code(const command::CommandContext& ctx) {
  return command::guarded("Failed to look for Claude Code", [&] {
    return command::Result<ClaudeCodeDetection>(
        detect(ctx.app.machine().processes, ctx.app.state<BridgeTimings>().status_query_limit));
  });
}

}  // namespace olvy_os::claude_bridge::commands
