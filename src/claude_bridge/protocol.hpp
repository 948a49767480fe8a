#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The stream-json exchange with a Claude Code process: the line written for a
// turn, and the reading of what the process prints back, one line at a time.
namespace olvy_os::claude_bridge {

// One turn's outcome, handed from the output reader to the turn's waiter.
struct TurnResult {
  std::string final_text;
  std::optional<std::string> auth_error;
  std::uint64_t cache_read = 0;

  bool operator==(const TurnResult&) const = default;
};

// The line written to the tool's standard input for a turn, with its line feed:
// compact JSON, keys in ascending byte order, UTF-8 kept as is.
std::string turn_line(std::string_view text);

// The smallest offset at which a summary marker starts in `text`.
std::optional<std::size_t> find_strip_marker(std::string_view text);

// The failure line when the first 200 characters of `text` read as a lost login.
std::optional<std::string> classify_auth_failure(std::string_view text);

// An event for the interface: its name and its payload, keys in their order.
struct BridgeEvent {
  std::string name;
  nlohmann::ordered_json payload;
};

nlohmann::ordered_json token_payload(std::string_view token, std::string_view message_id);
nlohmann::ordered_json tool_use_payload(std::string_view message_id, std::string_view tool_name);
nlohmann::ordered_json auth_error_payload(std::string_view message_id, std::string_view error);

// What one output line asks of the reader.
struct LineEffects {
  std::vector<BridgeEvent> events;
  // Set on a `result` line: the turn's outcome, or the failure it reported.
  std::optional<std::expected<TurnResult, std::string>> outcome;
};

// The output reader's per-turn state. `message_id` copies the session's
// message-id slot; an empty id means nothing is streamed. After a line with an
// outcome the caller empties the slot.
class StdoutLineReader {
 public:
  LineEffects handle_line(std::string_view line, const std::function<std::string()>& message_id);

 private:
  void handle_stream_event(const nlohmann::json& event,
                           const std::function<std::string()>& message_id, LineEffects& effects);
  std::expected<TurnResult, std::string> handle_result(const nlohmann::json& line);

  std::string accumulated_text_;
  bool auth_head_clean_ = false;  // the first 200 characters arrived without a login failure
  bool streaming_stopped_ = false;
  std::optional<std::string> pending_auth_error_;
};

}  // namespace olvy_os::claude_bridge
