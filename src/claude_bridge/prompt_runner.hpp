#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "claude_bridge/launch.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// One companion turn on the user's own Claude Code tool: on the companion's
// pooled process (launched and bootstrapped when it has none), or on a process
// of its own that ends with the turn.
namespace olvy_os::claude_bridge {

// The pool key of the session that runs background operations.
inline constexpr std::string_view background_ops_key = "background-ops";

// A `cache_read` from which the interface is asked to compact the session.
inline constexpr std::uint64_t compaction_threshold = 120'000;

struct PromptRequest {
  ConnectionConfig connection;
  std::string system_prompt;
  std::string user_content;  // empty: a warm-up of the pooled session
  std::string message_id;
  std::optional<std::string> helper_id;
  std::optional<std::string> turn_context;
  std::optional<std::string> turn_context_volatile;
  std::optional<std::string> api_base_url;
  std::optional<std::string> jwt_token;
  std::optional<std::string> conversation_id;
  bool ephemeral = false;
};

struct RunPromptResult {
  bool success = false;
  std::string result_text;
  std::optional<std::string> error;
  bool compaction_pending = false;

  static RunPromptResult failure(std::string error);
  static RunPromptResult succeeded(std::string text, bool compaction_pending = false);

  bool operator==(const RunPromptResult&) const = default;
};

void to_json(nlohmann::ordered_json& out, const RunPromptResult& result);
void to_json(nlohmann::json& out, const RunPromptResult& result);

// Runs the turn. A process that cannot be launched is the error text; every
// other outcome is a RunPromptResult.
asio::awaitable<std::expected<RunPromptResult, std::string>> run_prompt(const command::App& app,
                                                                        PromptRequest request);

// The text of a pooled turn on `key`: the parts the session still needs (the
// instructions, a changed prompt, a changed context, this turn's context),
// then the user's message. Updates the session's stored prompt and last
// context as it sends them, and logs a prompt change or drift.
std::string compose_pooled_turn(std::string_view key, const PromptRequest& request,
                                std::string& stored_prompt, std::string& last_turn_context);

}  // namespace olvy_os::claude_bridge
