#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "process/child.hpp"
#include "runtime/asio.hpp"

// The pool of long-lived Claude Code processes, one per companion, keyed by
// the companion id ("default" when a call names none).
namespace olvy_os::claude_bridge {

// One live tool process. Owned by exactly one holder at a time: the pool, or
// the call that has taken it out.
struct Session {
  process::Child child;
};

// A concurrent map from pool key to session; the host owns one. Exclusive use of a session comes
// from taking it out, never from holding the map's lock across a wait.
class SessionPool {
 public:
  // Inserts the session under `key` and hands back the one it displaced, if any.
  std::optional<Session> put(const std::string& key, Session session);

  // Removes and returns the session under `key`.
  std::optional<Session> take(const std::string& key);

  std::vector<std::string> keys() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
};

// Ends a session: closes its input, kills the process and waits until it has
// been reaped; errors are ignored.
void end_session(Session session);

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
