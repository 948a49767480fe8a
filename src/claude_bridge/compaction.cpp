#include "claude_bridge/compaction.hpp"

#include <sys/types.h>

#include <memory>
#include <utility>

#include <fmt/format.h>

#include "claude_bridge/commands.hpp"
#include "claude_bridge/mcp_config.hpp"
#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "command/app.hpp"
#include "log/log.hpp"
#include "runtime/runtime.hpp"
#include "text/ascii.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr std::string_view log_target = "olvy_os::claude_bridge";

}  // namespace

std::string restart_seed(std::string_view stored_prompt, std::string_view summary) {
  return fmt::format("{}\n\n---\n\n[PRIOR SESSION SUMMARY]\n{}\n[END PRIOR SESSION SUMMARY]",
                     stored_prompt, text::trim_ascii_space(summary));
}

std::string restart_bootstrap(std::string_view seed) {
  return fmt::format(
      "{}\n\nThis is a session restart after compaction — stand by for the user's next message. "
      "Do NOT use any tools or take any actions. Respond with only: READY",
      seed);
}

asio::awaitable<bool> compact_session(const command::App& app, CompactRequest request) {
  const std::string& key = request.helper_id;
  if (text::trim_ascii_space(request.summary).empty()) {
    log::warn(log_target, fmt::format("[claude-bridge] [{}] COMPACTION refused — empty server "
                                      "summary, keeping live session",
                                      key));
    co_return false;
  }

  CompactingSet& compacting = get_compacting(app);
  SessionPool& pool = get_pool(app);
  // A second compaction of the key must not end the first one's wait early;
  // the first holds the session anyway.
  const bool first_compaction = compacting.insert(key);
  std::optional<CompactingGuard> guard;
  if (first_compaction) guard.emplace(compacting, key);
  std::optional<Session> taken = first_compaction ? pool.check_out(key) : std::nullopt;
  if (!taken) {
    log::info(log_target,
              fmt::format("[claude-bridge] [{}] COMPACTION skipped — no pooled session", key));
    co_return false;
  }
  // Until it is put back the key counts as checked out, so a turn that stops
  // waiting for the compaction never launches a second process.
  CheckedOut held(pool, key, std::move(taken));
  Session& old = held.session();
  log::info(log_target, fmt::format("[claude-bridge] [{}] COMPACTION applying server handoff — "
                                    "summary={}ch, turns_served={}",
                                    key, request.summary.size(), old.turns_served));
  const ConnectionConfig config = old.config;
  const std::string stored_prompt = old.stored_prompt;

  std::optional<McpConfig> mcp;
  if (request.api_base_url && request.jwt_token) {
    // Without one the replacement runs without the cloud's tools, as a bootstrap does.
    auto made = McpConfig::create(*request.api_base_url, *request.jwt_token, request.helper_id,
                                  request.conversation_id);
    if (made) mcp = std::move(*made);
  }

  // An empty slot: the replacement's READY streams nothing.
  auto spawned = spawn_session(app.runtime().io(), config, std::move(mcp),
                               std::make_shared<MessageIdSlot>(), events_to_windows(app));
  if (!spawned) {
    log::error(
        log_target,
        fmt::format("[claude-bridge] [{}] COMPACTION spawn FAILED: {} — keeping live session", key,
                    spawned.error()));
    old.compaction_requested_at.reset();
    held.put_back();
    co_return false;
  }

  // Named, not a temporary of the co_await expression, which GCC 12 destroys twice.
  std::string bootstrap = restart_bootstrap(restart_seed(stored_prompt, request.summary));
  auto booted = co_await send_turn_of(app, *spawned, std::move(bootstrap), bootstrap_turn_seconds);
  if (!booted) {
    log::error(log_target, fmt::format("[claude-bridge] [{}] COMPACTION bootstrap FAILED: {} — "
                                       "keeping live session",
                                       key, booted.error()));
    end_session(std::move(*spawned));
    // The very next turn above the threshold asks again.
    held.session().compaction_requested_at.reset();
    held.put_back();
    co_return false;
  }
  // A lost login in the bootstrap's answer is left to the next turn to report.

  spawned->stored_prompt = stored_prompt;
  Session previous = std::exchange(held.session(), std::move(*spawned));
  end_session(std::move(previous));
  held.put_back();
  log::info(log_target,
            fmt::format("[claude-bridge] [{}] COMPACTION DONE — replacement session pooled", key));
  co_return true;
}

}  // namespace olvy_os::claude_bridge
