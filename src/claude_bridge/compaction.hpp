#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// Replacing a companion's pooled process by a fresh one seeded with its
// instructions and a summary of the conversation so far. The old process keeps
// serving when anything goes wrong.
namespace olvy_os::claude_bridge {

struct CompactRequest {
  std::string helper_id;
  std::string summary;
  std::optional<std::string> api_base_url;
  std::optional<std::string> jwt_token;
  std::optional<std::string> conversation_id;
};

// The instructions, then the summary (trimmed) between its two markers.
std::string restart_seed(std::string_view stored_prompt, std::string_view summary);

// The replacement's first turn around `seed`.
std::string restart_bootstrap(std::string_view seed);

// True when the replacement is in the pool. While the key's session is held
// out of the pool here, the key counts as checked out.
asio::awaitable<bool> compact_session(const command::App& app, CompactRequest request);

}  // namespace olvy_os::claude_bridge
