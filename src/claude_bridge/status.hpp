#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/process_runner.hpp"

// What the settings views ask about the user's Claude Code tool: whether it is
// there, its version, its login and whether it answers at all. Each query of
// the tool is bounded by `limit` and blocks: never on the main thread.
namespace olvy_os::claude_bridge {

struct BillingInfo {
  std::string billing_mode = "unknown";
  std::string inference_mode = "unknown";
  bool show_claude_code_settings = false;
  bool local_claude_available = false;
};

struct ClaudeAuth {
  bool authenticated = false;
  std::optional<std::string> subscription_type;
  std::optional<std::string> rate_limit_tier;
  std::optional<std::string> account_email;
  std::optional<std::uint64_t> expires_at;
  bool token_valid = false;
};

struct ConnectionTest {
  bool success = false;
  std::optional<std::string> version;
  std::optional<std::string> error;
  std::uint64_t latency_ms = 0;
};

struct ClaudeCodeDetection {
  bool found = false;
  std::optional<std::string> binary_path;
  std::optional<std::string> version;
  std::vector<std::string> checked_paths;
};

void to_json(nlohmann::ordered_json& out, const BillingInfo& value);
void to_json(nlohmann::ordered_json& out, const ClaudeAuth& value);
void to_json(nlohmann::ordered_json& out, const ConnectionTest& value);
void to_json(nlohmann::ordered_json& out, const ClaudeCodeDetection& value);

// The billing and inference modes are the cloud's; only the tool's presence is known here.
BillingInfo billing_info();

// Signed in only when `auth status` of the search-path tool (or the Homebrew
// location) ends with status 0 and its JSON's `loggedIn` is the value true.
ClaudeAuth claude_auth(platform::ProcessRunner& runner, std::chrono::milliseconds limit);

// Runs `--version` of the accepted `binary_path`, else of the tool found.
ConnectionTest test_connection(platform::ProcessRunner& runner, platform::Clock& clock,
                               const std::optional<std::string>& binary_path,
                               std::chrono::milliseconds limit);

ClaudeCodeDetection detect(platform::ProcessRunner& runner, std::chrono::milliseconds limit);

}  // namespace olvy_os::claude_bridge
