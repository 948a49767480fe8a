/*
 * Keeps live tool processes in a keyed map, lends them to one call at a time, and starts and ends
 * them. A call claims a key with `check_out` or `reserve`, holds the claim in a `CheckedOut`, and
 * gives it up through `put_back` or `end`. The map and the set of checked-out keys share one
 * mutex, and a key is never in both. Processes are killed only after that lock is released, since
 * waiting for one to die would stall the other calls.
 */
#include "claude_bridge/session_pool.hpp"

#include <fmt/format.h>

#include "claude_bridge/process_tracking.hpp"
#include "command/app.hpp"
#include "log/log.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr std::string_view log_target = "olvy_os::claude_bridge";

}  // namespace

std::optional<Session> SessionPool::put(const std::string& key, Session session) {
  std::lock_guard lock(mutex_);
  // Clearing the mark and storing the session happen under one lock, so no other call can find the
  // key free and `reserve` it in between.
  checked_out_.erase(key);
  std::optional<Session> displaced;
  if (auto it = sessions_.find(key); it != sessions_.end()) {
    // The old session is handed out rather than destroyed here, so that the caller can end it
    // without the lock.
    displaced = std::move(it->second);
    it->second = std::move(session);
  } else {
    sessions_.emplace(key, std::move(session));
  }
  return displaced;
}

std::optional<Session> SessionPool::take(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return std::nullopt;
  // `checked_out_` stays untouched, so after a `take` the key is free for a new `reserve`.
  Session session = std::move(it->second);
  sessions_.erase(it);
  return session;
}

std::optional<Session> SessionPool::check_out(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return std::nullopt;
  Session session = std::move(it->second);
  sessions_.erase(it);
  // Marked in the same locked step that empties the map entry; otherwise a second call could see
  // no session and launch its own process.
  checked_out_.insert(key);
  return session;
}

bool SessionPool::reserve(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (sessions_.contains(key)) return false;
  // When two calls race for a new key, the first insert answers true and the second false.
  return checked_out_.insert(key).second;
}

void SessionPool::release(const std::string& key) {
  std::lock_guard lock(mutex_);
  checked_out_.erase(key);
}

bool SessionPool::checked_out(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return checked_out_.contains(key);
}

std::optional<SessionPool::Exited> SessionPool::take_if_exited(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return std::nullopt;
  // Never blocks, so the map's lock is held only for the query.
  auto polled = it->second.child.poll_exit();
  // The query has three answers: an error, an exit status, or an empty value for a process still
  // running. Only the last leaves the session in the pool.
  std::expected<int, std::string> status;
  if (!polled) {
    status = std::unexpected(std::move(polled.error()));
  } else if (polled->has_value()) {
    status = **polled;
  } else {
    return std::nullopt;
  }
  Exited exited{std::move(it->second), std::move(status)};
  sessions_.erase(it);
  return exited;
}

std::vector<std::string> SessionPool::keys() const {
  std::lock_guard lock(mutex_);
  // A copy that may be out of date once the lock is gone. Sessions held by a call are not in it.
  std::vector<std::string> keys;
  keys.reserve(sessions_.size());
  for (const auto& [key, session] : sessions_) keys.push_back(key);
  return keys;
}

std::expected<Session, std::string> spawn_session(asio::io_context& io,
                                                  const ConnectionConfig& config,
                                                  std::optional<McpConfig> mcp_config,
                                                  std::shared_ptr<MessageIdSlot> message_id,
                                                  EventSink sink) {
  std::optional<std::filesystem::path> config_file;
  if (mcp_config) config_file = mcp_config->file();
  auto command = build_spawn_command(config, config_file);
  if (!command) return std::unexpected(command.error());
  auto child = process::Child::start(*command);
  if (!child) {
    return std::unexpected(
        fmt::format("Failed to spawn claude (mode={}): {}", config.mode, child.error()));
  }
  // A process exists from here on, so a failing return first kills and reaps it.
  if (child->stdin_fd() < 0) {
    child->kill_and_wait();
    return std::unexpected(std::string("Failed to open stdin"));
  }
  posix::UniqueFd output = child->take_stdout();
  if (!output.valid()) {
    child->kill_and_wait();
    return std::unexpected(std::string("Failed to open stdout"));
  }
  // Read before the child is moved into the session.
  const pid_t pid = child->pid();
  if (pid > 0) track_spawned_pid(static_cast<std::uint32_t>(pid));
  Session session{.child = std::move(*child)};
  // Missing error output is tolerated, unlike input and output: the handle stays empty and `abort`
  // on it does nothing.
  if (posix::UniqueFd error = session.child.take_stderr(); error.valid()) {
    session.stderr_reader = spawn_stderr_reader(io, std::move(error), pid > 0 ? pid : 0);
  }
  // Must come before the output reader starts, because session and reader have to share the same
  // slot.
  session.current_message_id = std::move(message_id);
  // The token's folder goes as soon as the tool's output ends, not only when
  // the record is next looked at, which may be much later.
  std::function<void()> on_end;
  if (mcp_config) {
    // The path is copied into the closure, as `mcp_config` moves into the session below and the
    // reader may outlive that record.
    on_end = [folder = mcp_config->folder()] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    };
  }
  session.reader_handle =
      spawn_stdout_reader(io, std::move(output), std::move(sink), session.turn_rx,
                          session.current_message_id, std::move(on_end));
  session.config = config;
  session.mcp_config = std::move(mcp_config);
  return session;
}

bool CompactingSet::insert(const std::string& key) {
  std::lock_guard lock(mutex_);
  return keys_.insert(key).second;
}

void CompactingSet::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  keys_.erase(key);
}

bool CompactingSet::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(key);
}

void end_session(Session session) {
  // `abort` only posts the closing, so a reader may still handle a line afterwards; it holds its
  // own references to the channel and the slot.
  session.reader_handle.abort();
  session.stderr_reader.abort();
  session.child.close_stdin();
  session.child.kill_and_wait();
}

void pool_put(SessionPool& pool, const std::string& key, Session session) {
  // `put` has dropped the pool's lock by now, so the kill below does not block other keys.
  if (auto displaced = pool.put(key, std::move(session))) {
    log::warn(
        log_target,
        fmt::format("[claude-bridge] [{}] pool_put displaced a concurrent session — killing it",
                    key));
    end_session(std::move(*displaced));
  }
}

CheckedOut::~CheckedOut() {
  end();
}

void CheckedOut::put_back() {
  // A null pool marks a holder that is finished or moved from, which makes a second call, or the
  // destructor after it, do nothing.
  if (pool_ == nullptr) return;
  if (session_) {
    Session session = std::move(*session_);
    // A moved-from optional still counts as filled, so it is emptied by hand.
    session_.reset();
    pool_put(*pool_, key_, std::move(session));
  } else {
    pool_->release(key_);
  }
  pool_ = nullptr;
}

void CheckedOut::end() {
  if (pool_ == nullptr) return;
  if (session_) {
    Session session = std::move(*session_);
    session_.reset();
    end_session(std::move(session));
  }
  // Released only once the process is reaped, so a waiting call cannot start another for this key
  // while the old one still runs.
  pool_->release(key_);
  pool_ = nullptr;
}

asio::awaitable<TurnOutcome> send_turn_of(const command::App& app, Session& session,
                                          std::string text, std::uint64_t timeout_seconds) {
  // Named, not a temporary of the co_await expression, which GCC 12 destroys twice.
  auto wait = [fd = session.child.stdin_fd(), turns = session.turn_rx, text = std::move(text),
               timeout_seconds, timings = app.state<BridgeTimings>()] {
    return send_turn(fd, *turns, text, timeout_seconds, timings);
  };
  co_return co_await app.runtime().run_blocking(std::move(wait));
}

SessionPool& get_pool(const command::App& app) {
  return app.state<SessionPool>();
}

CompactingSet& get_compacting(const command::App& app) {
  return app.state<CompactingSet>();
}

BgOpsBootstrapLock& get_bg_lock(const command::App& app) {
  return app.state<BgOpsBootstrapLock>();
}

bool kill_pooled_session(SessionPool& pool, const std::string& key) {
  // Finds pooled sessions only; one that a call holds is left alone and the answer is false.
  auto session = pool.take(key);
  if (!session) return false;
  end_session(std::move(*session));
  log::info(log_target,
            fmt::format("[claude-bridge] Killed session for deleted companion: {}", key));
  return true;
}

asio::awaitable<void> cleanup_all_sessions(SessionPool& pool) {
  const std::vector<std::string> keys = pool.keys();
  for (const auto& key : keys) {
    // A session taken out since the snapshot is skipped. Nothing in this loop suspends, so the
    // kills run one after another on the calling thread.
    if (auto session = pool.take(key)) {
      end_session(std::move(*session));
      log::info(log_target, fmt::format("[claude-bridge] Cleaned up session: {}", key));
    }
  }
  log::info(log_target, fmt::format("[claude-bridge] All {} sessions cleaned up", keys.size()));
  co_return;
}

}  // namespace olvy_os::claude_bridge
