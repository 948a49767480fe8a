#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "paths/paths.hpp"
#include "platform/clock.hpp"
#include "stand_in.hpp"
#include "support/test_host.hpp"

// What the prompt runner's and the compaction's tests share: the stand-in's
// turns, the answers and arguments of a turn, and a host over the stand-in.
namespace olvy_os::claude_bridge::testing {

// Every wait in milliseconds; a time-out only ever ends a test that failed.
inline BridgeTimings fast_timings() {
  using std::chrono::milliseconds;
  return BridgeTimings{.second = milliseconds(50),
                       .compaction_poll = milliseconds(1),
                       .checkout_retry = milliseconds(2),
                       .background_checkout_retry = milliseconds(1)};
}

inline nlohmann::json ready_turn() {
  return {{"steps", {{{"text", "READY"}}}}, {"result", "READY"}};
}

inline nlohmann::json answer_turn(const std::string& text,
                                  std::optional<std::uint64_t> cache_read = std::nullopt) {
  nlohmann::json turn = {{"steps", {{{"text", text}}}}, {"result", text}};
  if (cache_read) turn["cache_read_input_tokens"] = *cache_read;
  return turn;
}

inline nlohmann::json succeeded(const std::string& text, bool compaction_pending = false) {
  return {{"success", true},
          {"result_text", text},
          {"error", nullptr},
          {"compaction_pending", compaction_pending}};
}

// A turn of companion "h1" with the given changes.
inline nlohmann::json turn_args(const std::string& user_content,
                                const nlohmann::json& changes = nlohmann::json::object()) {
  nlohmann::json args = {{"systemPrompt", "You are Ada."},
                         {"userContent", user_content},
                         {"messageId", "m1"},
                         {"helperId", "h1"}};
  args.update(changes);
  return args;
}

// The MCP folders the bridge has made and not yet removed.
inline std::size_t mcp_folders() {
  std::size_t count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(paths::runtime_dir(), ignored)) {
    if (entry.path().filename().string().starts_with("olvy-mcp-")) ++count;
  }
  return count;
}

// A host over the stand-in tool with millisecond timings and a clock the test moves.
struct CompanionBase {
  // `with_stand_ins`: the stand-ins folder on PATH, so `claude` is found there.
  explicit CompanionBase(bool with_stand_ins = true) : stand_ins(with_stand_ins) {
    host.app.state<BridgeTimings>() = fast_timings();
  }
  ~CompanionBase() {
    for (const auto& key : get_pool(host.app).keys()) kill_pooled_session(get_pool(host.app), key);
  }
  CompanionBase(const CompanionBase&) = delete;
  CompanionBase& operator=(const CompanionBase&) = delete;

  // Starts a call without waiting; the slot fills when it is answered.
  std::shared_ptr<std::optional<command::CommandResult>> start(
      const nlohmann::json& args, const std::string& name = "run_prompt") {
    auto slot = std::make_shared<std::optional<command::CommandResult>>();
    host.shell.call(shell::PageCall{name, args, "main", std::string(context::app_origin),
                                    [slot](command::CommandResult r) { *slot = std::move(r); }});
    return slot;
  }

  nlohmann::json finish(const std::shared_ptr<std::optional<command::CommandResult>>& call) {
    if (!host.pump_until([&] { return call->has_value(); })) {
      return nlohmann::json("no answer in time");
    }
    if (!**call) return nlohmann::json((*call)->error());
    return nlohmann::json::parse((**call)->dump());
  }

  // What the tool read, turn by turn.
  std::vector<std::string> sent() const { return stand_ins.user_messages(); }
  // What one process read, turn by turn.
  std::vector<std::string> sent_to(long pid) const { return stand_ins.user_messages(pid); }

  // The bridge's log messages of one level that contain `part`.
  std::vector<std::string> logged(std::string_view level, std::string_view part = "") const {
    return stand_ins.bridge_log(level, part);
  }

  // The events the shell emitted, each as "event payload".
  std::vector<std::string> events() const {
    std::vector<std::string> seen;
    for (const auto& event : host.shell.emitted()) {
      seen.push_back(event.event + " " + event.payload.dump());
    }
    return seen;
  }

  StandInFolders stand_ins;
  platform::ManualClock clock;
  olvy_os::testing::TestHost host{platform::default_scenario(), clock};
};

}  // namespace olvy_os::claude_bridge::testing
