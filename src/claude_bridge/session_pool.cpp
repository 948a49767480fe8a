#include "claude_bridge/session_pool.hpp"

#include <fmt/format.h>

#include "log/log.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr std::string_view log_target = "olvy_os::claude_bridge";

}  // namespace

std::optional<Session> SessionPool::put(const std::string& key, Session session) {
  std::lock_guard lock(mutex_);
  std::optional<Session> displaced;
  if (auto it = sessions_.find(key); it != sessions_.end()) {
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
  Session session = std::move(it->second);
  sessions_.erase(it);
  return session;
}

std::vector<std::string> SessionPool::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(sessions_.size());
  for (const auto& [key, session] : sessions_) keys.push_back(key);
  return keys;
}

void end_session(Session session) {
  session.child.close_stdin();
  session.child.kill_and_wait();
}

void pool_put(SessionPool& pool, const std::string& key, Session session) {
  if (auto displaced = pool.put(key, std::move(session))) {
    log::warn(
        log_target,
        fmt::format("[claude-bridge] [{}] pool_put displaced a concurrent session — killing it",
                    key));
    end_session(std::move(*displaced));
  }
}

bool kill_pooled_session(SessionPool& pool, const std::string& key) {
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
    if (auto session = pool.take(key)) {
      end_session(std::move(*session));
      log::info(log_target, fmt::format("[claude-bridge] Cleaned up session: {}", key));
    }
  }
  log::info(log_target, fmt::format("[claude-bridge] All {} sessions cleaned up", keys.size()));
  co_return;
}

}  // namespace olvy_os::claude_bridge
