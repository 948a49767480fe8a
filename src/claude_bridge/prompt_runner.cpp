/*
 * Runs one prompt through a Claude Code process and turns what happens into a RunPromptResult. An
 * ephemeral request spawns a process, sends a bootstrap and then the turn, and ends it. A pooled
 * request waits out a compaction, drops a dead process, bootstraps one if the key has none, checks
 * the session out, sends the composed turn and puts the session back, or ends it after a failure.
 * The session carries the state between turns: the last prompt and context sent, the turns served
 * and the time of the last compaction request. Only a failed launch travels as an unexpected
 * value.
 */
#include "claude_bridge/prompt_runner.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "claude_bridge/commands.hpp"
#include "claude_bridge/mcp_config.hpp"
#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "command/app.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::claude_bridge {
namespace {

using std::chrono::steady_clock;
using Outcome = std::expected<RunPromptResult, std::string>;

constexpr std::string_view log_target = "olvy_os::claude_bridge";

// Figures of the pooled path.
constexpr std::int64_t compaction_wait_seconds = 150;
// While a session stays over the threshold, the interface is asked again no sooner than this after
// the last request.
constexpr std::chrono::seconds compaction_repeat_interval{180};
constexpr std::uint64_t compaction_hard_limit = 160'000;  // shown in the log only
// Counts the pauses between attempts, so check_out is tried up to 16 times here and 31 times for
// background work.
constexpr int checkout_retries = 15;
constexpr int background_checkout_retries = 30;
// In bytes of prompt size; a difference of exactly 200 still counts as minor.
constexpr std::size_t prompt_drift_threshold = 200;

// Stands in for an empty system prompt, so that the bootstrap still has a message to send.
constexpr std::string_view empty_prompt_bootstrap = "Session initialized. Respond with: READY";

// "Some(\"text\")" or "None".
std::string debug_form(const std::optional<std::string>& value) {
  return value ? "Some(" + quoted_text(*value) + ")" : "None";
}

// Uses the steady clock, so setting the system time cannot make a logged duration jump or turn
// negative.
std::int64_t elapsed_ms(steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - since).count();
}

// Sleeps without holding a thread.
asio::awaitable<void> pause(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  // Takes the error of a cancelled wait, which async_wait would otherwise throw into the awaiting
  // coroutine.
  boost::system::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

// Ends its session when it goes, on every path.
struct EndsWithScope {
  // Empty means there is nothing left to end. Code that ends the session itself must also reset
  // this.
  std::optional<Session> session;
  ~EndsWithScope() {
    if (session) end_session(std::move(*session));
  }
};

asio::awaitable<Outcome> run_ephemeral(const command::App& app, const PromptRequest& request) {
  log::info(log_target,
            fmt::format("[claude-bridge] Ephemeral session for {}", debug_form(request.helper_id)));
  std::optional<McpConfig> mcp;
  if (request.api_base_url && request.jwt_token) {
    // Without one the tool runs without the cloud's tools; nothing to tell.
    auto made = McpConfig::create(*request.api_base_url, *request.jwt_token, request.helper_id,
                                  request.conversation_id);
    if (made) mcp = std::move(*made);
  }

  // Empty for the bootstrap, so its READY never streams under the turn's id.
  auto slot = std::make_shared<MessageIdSlot>();
  // The slot is shared with the session, so setting an id in it later reaches the process that is
  // already running.
  auto spawned = spawn_session(app.runtime().io(), request.connection, std::move(mcp), slot,
                               events_to_windows(app));
  // A process that did not start is the one outcome returned as an error here; later failures
  // become a RunPromptResult.
  if (!spawned) co_return std::unexpected(std::move(spawned.error()));
  // From here on, an early return or an exception still ends the process.
  EndsWithScope scope{std::move(*spawned)};
  Session& session = *scope.session;

  std::string bootstrap = request.system_prompt.empty()
                              ? std::string(empty_prompt_bootstrap)
                              : request.system_prompt + "\n\nAcknowledge with one word: READY";
  auto booted = co_await send_turn_of(app, session, std::move(bootstrap), bootstrap_turn_seconds);
  // The turn is not tried on a session that failed its bootstrap; `scope` ends the process on the
  // way out.
  if (!booted) {
    co_return RunPromptResult::failure(
        fmt::format("Ephemeral bootstrap failed: {}", booted.error()));
  }
  // Whatever the bootstrap answered (a lost login too) is dropped; the turn reports it.

  slot->set(request.message_id);
  // A fresh process has seen no context yet, so it is sent whenever present, with no comparison.
  // Context "A" and message "hi" give "[Context update]\nA\n\nhi".
  std::string text =
      request.turn_context && !request.turn_context->empty()
          ? fmt::format("[Context update]\n{}\n\n{}", *request.turn_context, request.user_content)
          : request.user_content;
  auto turn = co_await send_turn_of(app, session, std::move(text), ephemeral_turn_seconds);
  RunPromptResult result;
  // A lost login arrives as a completed turn with `auth_error` set, so it must be tested before
  // the text is taken as a reply.
  if (!turn) {
    result = RunPromptResult::failure(std::move(turn.error()));
  } else if (turn->auth_error) {
    emit_auth_error(events_to_windows(app), request.message_id, *turn->auth_error);
    result = RunPromptResult::failure(*turn->auth_error);
  } else {
    result = RunPromptResult::succeeded(std::move(turn->final_text));
  }
  end_session(std::move(*scope.session));
  // Moving from an optional leaves it engaged, so without this reset the destructor would call
  // end_session again on the moved-from session.
  scope.session.reset();
  log::info(log_target, fmt::format("[claude-bridge] Ephemeral session closed for {}",
                                    debug_form(request.helper_id)));
  co_return result;
}

// Launches and bootstraps the first session of `key`, whose reservation the
// caller holds, and pools it. The launch error, or the failure to answer, or
// nothing once the session is pooled.
asio::awaitable<std::expected<std::optional<RunPromptResult>, std::string>> bootstrap_pooled(
    const command::App& app, const std::string& key, const PromptRequest& request,
    CheckedOut& reservation) {
  const auto started = steady_clock::now();
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Bootstrap START — model={} api_base={} jwt={}", key,
                        debug_form(request.connection.model),
                        quoted_text(request.api_base_url.value_or("NONE")),
                        request.jwt_token ? "present" : "NONE"));

  std::optional<McpConfig> mcp;
  // The config needs both values. Without them, or if making it fails, the bootstrap carries on
  // without MCP.
  if (request.api_base_url && request.jwt_token) {
    auto made = McpConfig::create(*request.api_base_url, *request.jwt_token, request.helper_id,
                                  request.conversation_id);
    if (made) {
      mcp = std::move(*made);
      log::info(log_target, fmt::format("[claude-bridge] [{}] MCP config created ({}ms)", key,
                                        elapsed_ms(started)));
    } else {
      log::error(log_target,
                 fmt::format("[claude-bridge] [{}] MCP config FAILED: {}", key, made.error()));
    }
  } else {
    log::warn(log_target,
              fmt::format("[claude-bridge] [{}] Skipping MCP — missing credentials", key));
  }

  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Spawning process ({}ms)", key, elapsed_ms(started)));
  auto spawned = spawn_session(app.runtime().io(), request.connection, std::move(mcp),
                               std::make_shared<MessageIdSlot>(), events_to_windows(app));
  if (!spawned) co_return std::unexpected(std::move(spawned.error()));
  // Read before the next statement moves the session out of `spawned`.
  const pid_t pid = spawned->child.pid();
  // From here the reservation owns the process, and the steps below either end it or put it back
  // through the reservation.
  reservation.hold(std::move(*spawned));
  log::info(log_target, fmt::format("[claude-bridge] [{}] Process spawned PID={} ({}ms)", key,
                                    pid > 0 ? pid : 0, elapsed_ms(started)));

  // The longer wording keeps the model from acting on the system prompt before a user message has
  // come.
  std::string text =
      request.system_prompt.empty()
          ? std::string(empty_prompt_bootstrap)
          : request.system_prompt +
                "\n\nThis is a session bootstrap — stand by for the user's first message. Do NOT "
                "use any tools or take any actions. Respond with only: READY";
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Sending bootstrap prompt ({} chars) ({}ms)", key,
                        request.system_prompt.size(), elapsed_ms(started)));
  auto booted =
      co_await send_turn_of(app, reservation.session(), std::move(text), bootstrap_turn_seconds);
  if (!booted) {
    log::error(log_target, fmt::format("[claude-bridge] [{}] Bootstrap FAILED after {}ms: {}", key,
                                       elapsed_ms(started), booted.error()));
    reservation.end();
    co_return RunPromptResult::failure(fmt::format("Bootstrap failed: {}", booted.error()));
  }
  if (booted->auth_error) {
    log::warn(log_target, fmt::format("[claude-bridge] [{}] Bootstrap auth failure: {}", key,
                                      *booted->auth_error));
    // The bootstrap runs with an empty message id, under which the line reader reports no events,
    // so the failure is announced here under the request's id.
    emit_auth_error(events_to_windows(app), request.message_id, *booted->auth_error);
    reservation.end();
    co_return RunPromptResult::failure(*booted->auth_error);
  }
  // Set only once the bootstrap has been answered. compose_pooled_turn compares later prompts with
  // it, so an unchanged prompt is not sent again.
  reservation.session().stored_prompt = request.system_prompt;
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Bootstrap DONE — READY received ({}ms total, "
                        "cache_read={})",
                        key, elapsed_ms(started), booted->cache_read));
  // Must come after stored_prompt is set: once back in the pool, the session can be checked out by
  // another call.
  reservation.put_back();
  co_return std::nullopt;
}

// New calls for a key under compaction wait for it, up to a limit.
asio::awaitable<void> wait_for_compaction(const command::App& app, const std::string& key) {
  const BridgeTimings timings = app.state<BridgeTimings>();
  const CompactingSet& compacting = get_compacting(app);
  const auto started = steady_clock::now();
  while (compacting.contains(key)) {
    // Dividing two durations gives a plain count, here how many `timings.second` have passed. The
    // limit thus scales with the app's timings: were that value 1 ms, the wait would give up after
    // about 150 ms.
    if ((steady_clock::now() - started) / timings.second > compaction_wait_seconds) {
      log::warn(log_target,
                fmt::format("[claude-bridge] [{}] compaction wait exceeded {}s — proceeding", key,
                            compaction_wait_seconds));
      // Running late is preferred to failing: the call goes on and competes for the session like
      // any other.
      co_return;
    }
    co_await pause(timings.compaction_poll);
  }
}

// A pooled process that died since its last turn is ended, never used.
void drop_if_exited(SessionPool& pool, const std::string& key) {
  auto exited = pool.take_if_exited(key);
  if (!exited) return;
  // `status` holds an error when the process could not be queried. It is treated as dead too, as a
  // session in an unknown state should not get a turn.
  if (!exited->status) {
    log::warn(log_target,
              fmt::format("[claude-bridge] [{}] try_wait() errored, treating as dead: {}", key,
                          exited->status.error()));
  } else {
    log::warn(log_target,
              fmt::format("[claude-bridge] [{}] Pooled process already exited before this turn — "
                          "status={} turns_served={}",
                          key, *exited->status, exited->session.turns_served));
  }
  end_session(std::move(exited->session));
}

asio::awaitable<Outcome> run_pooled(const command::App& app, const PromptRequest& request) {
  // Requests without a helper id all share the one session under "default".
  const std::string key = request.helper_id.value_or("default");
  const bool background = key == background_ops_key;
  const BridgeTimings timings = app.state<BridgeTimings>();
  SessionPool& pool = get_pool(app);

  co_await wait_for_compaction(app, key);
  // Declared outside the `if` so that the lock, once taken, is held until this coroutine ends.
  // Inside it, the guard would be released before the turn began.
  AsyncLock::Guard serialised;
  if (background) serialised = co_await get_bg_lock(app).acquire();

  // Must come before reserve: a dead session still in the pool would count as the key's session,
  // and no new one would be launched.
  drop_if_exited(pool, key);

  // Only a key without any session launches one; a session another call
  // holds (for a turn, its bootstrap or a compaction) is waited for below.
  if (pool.reserve(key)) {
    // Lives only in this block, so the fresh session goes through the pool and is checked out
    // below like an older one.
    CheckedOut reservation(pool, key);
    auto booted = co_await bootstrap_pooled(app, key, request, reservation);
    if (!booted) co_return std::unexpected(std::move(booted.error()));
    // A value here is a bootstrap that ran and failed. An empty one means the session is pooled
    // and the turn can go on.
    if (*booted) co_return std::move(**booted);
  }

  // A warm-up ends here, after the bootstrap but before any checkout, so it neither waits for a
  // busy session nor counts as a turn.
  if (request.user_content.empty()) co_return RunPromptResult::succeeded({});

  const int retries = background ? background_checkout_retries : checkout_retries;
  const auto interval = background ? timings.background_checkout_retry : timings.checkout_retry;
  std::optional<Session> taken;
  // The limit is tested after a failed attempt and before the pause, so the last pause is followed
  // by one more try. With 15 retries, the 16th failed attempt returns the busy failure.
  for (int retry = 0; !(taken = pool.check_out(key)); ++retry) {
    if (retry == retries) {
      co_return RunPromptResult::failure(
          background ? std::string("background-ops session busy (timeout)")
                     : fmt::format("{} session busy (checked out for >6s)", key));
    }
    co_await pause(interval);
  }
  CheckedOut held(pool, key, std::move(taken));
  // Refers into `held`, so it must not be used after held.end() or held.put_back().
  Session& session = held.session();
  // Set before the turn is sent, so that tokens streamed from it carry this request's id and not
  // that of the turn before.
  session.current_message_id->set(request.message_id);

  // Records the prompt and context in the session as already sent, before the send itself. That
  // holds because a session whose send fails is ended below, not reused.
  std::string text =
      compose_pooled_turn(key, request, session.stored_prompt, session.last_turn_context);
  // The subtraction cannot wrap below zero, since the composed text ends with the whole user
  // message.
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Turn SEND — user={}ch context_parts={}ch "
                        "turns_served={}",
                        key, request.user_content.size(), text.size() - request.user_content.size(),
                        session.turns_served));
  auto turn = co_await send_turn_of(app, session, std::move(text), pooled_turn_seconds);
  // After a failed or timed-out turn the process may still be working on it, so the session is not
  // put back for the next caller.
  if (!turn) {
    held.end();
    co_return RunPromptResult::failure(std::move(turn.error()));
  }
  if (turn->auth_error) {
    // The output reader has already told the interface if it saw the failure.
    log::warn(log_target,
              fmt::format("[claude-bridge] [{}] Turn auth failure: {}", key, *turn->auth_error));
    held.end();
    co_return RunPromptResult::failure(*turn->auth_error);
  }
  const std::uint64_t cache_read = turn->cache_read;
  session.turns_served += 1;
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] Turn DONE — turns_served={} cache_read={}", key,
                        session.turns_served, cache_read));

  // Background turns bring their instructions every time, so the session has nothing to hand over
  // and is ended. At a cache_read of 120000 it goes; at 119999 it falls through and is pooled
  // again.
  if (background && cache_read >= compaction_threshold) {
    log::info(log_target, fmt::format("[claude-bridge] [{}] background session recycled at "
                                      "cache_read={} — no handoff needed",
                                      key, cache_read));
    held.end();
    co_return RunPromptResult::succeeded(std::move(turn->final_text));
  }

  bool compaction_pending = false;
  if (cache_read >= compaction_threshold) {
    const auto now = app.machine().clock.steady_now();
    // The first crossing asks at once. If that was at 0 s, a turn ending at 179 s only logs, while
    // one at 180 s asks again and restarts the interval.
    if (!session.compaction_requested_at ||
        now - *session.compaction_requested_at >= compaction_repeat_interval) {
      log::info(log_target,
                fmt::format("[claude-bridge] [{}] COMPACTION requested — cache_read={} (soft={} "
                            "hard={}); awaiting server-derived handoff",
                            key, cache_read, compaction_threshold, compaction_hard_limit));
      session.compaction_requested_at = now;
      compaction_pending = true;
    } else {
      log::info(log_target, fmt::format("[claude-bridge] [{}] COMPACTION already requested — "
                                        "still awaiting handoff (cache_read={})",
                                        key, cache_read));
    }
  }
  // The session goes back even with a compaction pending, so it is there for the interface to act
  // on. The time noted above must be written before this.
  held.put_back();
  co_return RunPromptResult::succeeded(std::move(turn->final_text), compaction_pending);
}

}  // namespace

RunPromptResult RunPromptResult::failure(std::string error) {
  return RunPromptResult{.success = false, .result_text = {}, .error = std::move(error)};
}

RunPromptResult RunPromptResult::succeeded(std::string text, bool compaction_pending) {
  return RunPromptResult{.success = true,
                         .result_text = std::move(text),
                         .error = std::nullopt,
                         .compaction_pending = compaction_pending};
}

// The ordered type keeps the keys in the order written. `error` is present as null on success, so
// readers find the same four keys either way.
void to_json(nlohmann::ordered_json& out, const RunPromptResult& result) {
  out = nlohmann::ordered_json{
      {"success", result.success},
      {"result_text", result.result_text},
      {"error", result.error ? nlohmann::ordered_json(*result.error) : nlohmann::ordered_json()},
      {"compaction_pending", result.compaction_pending}};
}

// Goes through text because the two JSON types store objects differently; the sorted form then
// follows the ordered overload if that changes.
void to_json(nlohmann::json& out, const RunPromptResult& result) {
  nlohmann::ordered_json ordered;
  to_json(ordered, result);
  out = nlohmann::json::parse(ordered.dump());
}

std::string compose_pooled_turn(std::string_view key, const PromptRequest& request,
                                std::string& stored_prompt, std::string& last_turn_context) {
  std::vector<std::string> parts;
  const std::string& prompt = request.system_prompt;
  if (key == background_ops_key) {
    // Background work gets its instructions on every turn; nothing is compared.
    if (!prompt.empty()) parts.push_back("[Instructions]\n" + prompt);
  } else if (!prompt.empty() && prompt != stored_prompt) {
    // Sizes are unsigned, so the smaller is taken from the larger to keep the result from
    // wrapping.
    const std::size_t drift = prompt.size() > stored_prompt.size()
                                  ? prompt.size() - stored_prompt.size()
                                  : stored_prompt.size() - prompt.size();
    // The stored prompt stays put when drift is ignored, so small changes add up against the last
    // one sent. From 5000 bytes, 5100 is ignored, but 5250 after it differs by 250 and is sent.
    if (drift > prompt_drift_threshold) {
      log::info(log_target,
                fmt::format("[claude-bridge] [{}] PROMPT CHANGED — stored={} new={} diff={}", key,
                            stored_prompt.size(), prompt.size(), drift));
      stored_prompt = prompt;
      parts.push_back(
          "[System update — your instructions and available tools have been updated]\n" + prompt);
    } else {
      log::info(log_target,
                fmt::format("[claude-bridge] [{}] Minor prompt drift ignored (diff={} chars)", key,
                            drift));
    }
  }
  // Context equal to the last one sent is left out, as the session has already seen it.
  if (request.turn_context && !request.turn_context->empty() &&
      *request.turn_context != last_turn_context) {
    parts.push_back("[Context update]\n" + *request.turn_context);
    last_turn_context = *request.turn_context;
  }
  // Sent on every turn that has it, with no heading and no record, so it is never taken for a
  // repeat.
  if (request.turn_context_volatile && !request.turn_context_volatile->empty()) {
    parts.push_back(*request.turn_context_volatile);
  }
  if (parts.empty()) return request.user_content;
  std::string text;
  // Blank lines part the pieces: context "A", volatile "B" and message "hi" give "[Context
  // update]\nA\n\nB\n\nhi".
  for (const auto& part : parts) text += part + "\n\n";
  return text + request.user_content;
}

// The request is taken by value so that it lives in this coroutine's frame; the runners below hold
// references to it across their suspensions.
asio::awaitable<std::expected<RunPromptResult, std::string>> run_prompt(const command::App& app,
                                                                        PromptRequest request) {
  if (request.ephemeral) co_return co_await run_ephemeral(app, request);
  co_return co_await run_pooled(app, request);
}

}  // namespace olvy_os::claude_bridge
