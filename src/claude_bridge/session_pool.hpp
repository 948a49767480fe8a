#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "claude_bridge/async_lock.hpp"
#include "claude_bridge/launch.hpp"
#include "claude_bridge/mcp_config.hpp"
#include "claude_bridge/turn.hpp"
#include "process/child.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// The pool of long-lived Claude Code processes, one per companion, keyed by
// the companion id ("default" when a call names none).
namespace olvy_os::claude_bridge {

// One live tool process. Owned by exactly one holder at a time: the pool, or
// the call that has taken it out.
struct Session {
  // The process, with its standard input (closed when the record goes).
  process::Child child;
  ReaderHandle reader_handle;
  ReaderHandle stderr_reader;
  std::shared_ptr<TurnChannel> turn_rx = std::make_shared<TurnChannel>();
  std::shared_ptr<MessageIdSlot> current_message_id = std::make_shared<MessageIdSlot>();
  std::string stored_prompt;
  std::string last_turn_context;
  ConnectionConfig config;
  // Its folder goes with the record.
  std::optional<McpConfig> mcp_config;
  std::optional<std::chrono::steady_clock::time_point> compaction_requested_at;
  std::uint32_t turns_served = 0;
};

// Launches one tool process for `config` with both readers on `io`; the
// record is returned, not pooled. `message_id` is shared with the reader.
std::expected<Session, std::string> spawn_session(asio::io_context& io,
                                                  const ConnectionConfig& config,
                                                  std::optional<McpConfig> mcp_config,
                                                  std::shared_ptr<MessageIdSlot> message_id,
                                                  EventSink sink);

// The pool keys whose session is being replaced by a compaction.
class CompactingSet {
 public:
  // False when the key was already there.
  bool insert(const std::string& key);
  void erase(const std::string& key);
  bool contains(const std::string& key) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_set<std::string> keys_;
};

// Removes its key from the set when it goes, on every path.
class CompactingGuard {
 public:
  CompactingGuard(CompactingSet& set, std::string key) : set_(set), key_(std::move(key)) {}
  CompactingGuard(const CompactingGuard&) = delete;
  CompactingGuard& operator=(const CompactingGuard&) = delete;
  ~CompactingGuard() { set_.erase(key_); }

 private:
  CompactingSet& set_;
  std::string key_;
};

// A concurrent map from pool key to session; the host owns one. Exclusive use of a session comes
// from taking it out, never from holding the map's lock across a wait.
//
// A key also counts as checked out while a call holds its session for a turn,
// bootstraps its first one or replaces it, so that a second call waits for
// that session instead of starting a process of its own.
class SessionPool {
 public:
  // Inserts the session under `key` (the key is no longer checked out) and
  // hands back the one it displaced, if any.
  std::optional<Session> put(const std::string& key, Session session);

  // Removes and returns the session under `key`.
  std::optional<Session> take(const std::string& key);

  // Removes the session under `key` for one holder; the key stays checked
  // out until the session is put back or `release` is called.
  std::optional<Session> check_out(const std::string& key);

  // Checks the key out when it has no session at all, neither pooled nor
  // checked out, so that one call alone launches its process; false otherwise.
  bool reserve(const std::string& key);

  // The holder of a checked-out key ended its session instead of putting it back.
  void release(const std::string& key);

  bool checked_out(const std::string& key) const;

  // The pooled session of `key` when its process has exited (or the query
  // failed), taken out of the pool with the status or the query's error.
  struct Exited {
    Session session;
    std::expected<int, std::string> status;
  };
  std::optional<Exited> take_if_exited(const std::string& key);

  std::vector<std::string> keys() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
  std::unordered_set<std::string> checked_out_;
};

// Serialises every `run_prompt` for the background-operations key, from the
// end of its compaction wait until it answers.
class BgOpsBootstrapLock : public AsyncLock {};

// The host's pool, compacting set and background-operations lock, made on
// their first use.
SessionPool& get_pool(const command::App& app);
CompactingSet& get_compacting(const command::App& app);
BgOpsBootstrapLock& get_bg_lock(const command::App& app);

// A session a call holds out of the pool, or the reservation of a key whose
// first session it is bootstrapping. Unless put back, the session is ended and
// the key released when the holder goes, on every path.
class CheckedOut {
 public:
  CheckedOut(SessionPool& pool, std::string key, std::optional<Session> session = std::nullopt)
      : pool_(&pool), key_(std::move(key)), session_(std::move(session)) {}
  CheckedOut(CheckedOut&& other) noexcept
      : pool_(std::exchange(other.pool_, nullptr)),
        key_(std::move(other.key_)),
        session_(std::move(other.session_)) {}
  CheckedOut& operator=(CheckedOut&&) = delete;
  CheckedOut(const CheckedOut&) = delete;
  CheckedOut& operator=(const CheckedOut&) = delete;
  ~CheckedOut();

  Session& session() { return *session_; }
  void hold(Session session) { session_ = std::move(session); }

  // Back into the pool under the key (`pool_put`).
  void put_back();
  // Ends the session (if any) and releases the key now.
  void end();

 private:
  SessionPool* pool_;
  std::string key_;
  std::optional<Session> session_;
};

// The one way a session ends: its readers are aborted, the process is killed
// and reaped, and the record dropped (input closed, MCP folder removed).
// Errors are ignored.
void end_session(Session session);

// Sends one turn to `session` with the host's timings; the wait runs on the
// blocking pool while the task is suspended.
asio::awaitable<TurnOutcome> send_turn_of(const command::App& app, Session& session,
                                          std::string text, std::uint64_t timeout_seconds);

// Pools `session` under `key`. A session already there (two turns for one key
// raced) is ended with a warning; the new one always wins.
void pool_put(SessionPool& pool, const std::string& key, Session session);

// Ends the session pooled under `key`; true when there was one.
bool kill_pooled_session(SessionPool& pool, const std::string& key);

// Takes a snapshot of `pool`'s keys and ends each session still there,
// logging "[claude-bridge] Cleaned up session: {key}", then "[claude-bridge]
// All {n} sessions cleaned up" with the snapshot's size. Never fails. The exit
// handler runs it to completion so no pooled process outlives the host.
asio::awaitable<void> cleanup_all_sessions(SessionPool& pool);

}  // namespace olvy_os::claude_bridge
