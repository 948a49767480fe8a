#pragma once

#include <stdexcept>
#include <string>

#include "claude_bridge/session_pool.hpp"

// A stand-in tool session, spawned as the bridge spawns one (with an MCP
// folder) and pooled under a key; events go nowhere.
namespace olvy_os::claude_bridge::testing {

inline Session spawn_stand_in(asio::io_context& io, const std::string& key) {
  auto mcp = McpConfig::create("http://127.0.0.1:9", "token-of-test", key, std::nullopt);
  if (!mcp) throw std::runtime_error(mcp.error());
  auto session = spawn_session(io, ConnectionConfig{}, std::move(*mcp),
                               std::make_shared<MessageIdSlot>(), [](auto, auto) {});
  if (!session) throw std::runtime_error(session.error());
  return std::move(*session);
}

inline void pool_stand_in(SessionPool& pool, asio::io_context& io, const std::string& key) {
  pool_put(pool, key, spawn_stand_in(io, key));
}

}  // namespace olvy_os::claude_bridge::testing
