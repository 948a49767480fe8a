/*
 * Turns the tool's JSON output lines into interface events and a turn outcome, and builds the
 * input line for a user message. Stream events add to the reply gathered so far, which is checked
 * for strip markers and login failures before a token is passed on. Either find stops streaming
 * for the rest of the turn. A result line then gives the outcome from its own text and clears the
 * reader's state, so one reader serves turn after turn. Lines must be handed over in the order
 * they were printed.
 */
#include "claude_bridge/protocol.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "command/host_events.hpp"

namespace olvy_os::claude_bridge {
namespace {

// Text from the first of these on is cut from a reply. Their order here does not matter, as the
// earliest match in the text wins.
constexpr std::array<std::string_view, 11> strip_markers = {
    "## Conversation Summary",  "## Conversation State", "## Session Summary", "## Session State",
    "## Current Session State", "## Current Session",    "## Context Summary", "## Current State",
    "## Working Memory",        "---\n**User**:",        "---\n\n**User**:"};

// Must be lower case: the text is lowered before the search.
constexpr std::array<std::string_view, 5> auth_failure_phrases = {
    "failed to authenticate", "oauth session expired", "authentication failed", "invalid api key",
    "run /login"};

constexpr std::size_t auth_head_chars = 200;

// Computed from the list, so the scan window follows when a marker is added. At present it is 24,
// from "## Current Session State".
constexpr std::size_t longest_strip_marker = [] {
  std::size_t longest = 0;
  for (auto marker : strip_markers) longest = std::max(longest, marker.size());
  return longest;
}();

// isspace is undefined for negative values, which the bytes of non-ASCII text have where char is
// signed; hence the cast.
bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_end(text);
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

// The first `count` characters of UTF-8 `text` (a character starts at every
// byte that is not a continuation byte).
std::string_view head_chars(std::string_view text, std::size_t count) {
  // Cuts where the next character would start, so no character is split. For "aéb" and a count of
  // 2, the cut is at byte 3, the start of "b".
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::uint64_t cache_read_of(const nlohmann::json& line) {
  auto usage = line.find("usage");
  if (usage == line.end() || !usage->is_object()) return 0;
  auto tokens = usage->find("cache_read_input_tokens");
  // The parser stores non-negative integers as unsigned, so a negative or fractional figure counts
  // as 0.
  if (tokens == usage->end() || !tokens->is_number_unsigned()) return 0;
  return tokens->get<std::uint64_t>();
}

// Null for a missing key and for a value that is no object, so nested lookups on odd input end
// quietly. The pointer leads into `object` and lives no longer than it.
const nlohmann::json* field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool text_field_is(const nlohmann::json& object, std::string_view key, std::string_view value) {
  const auto* found = field(object, key);
  return found && found->is_string() && found->get_ref<const std::string&>() == value;
}

}  // namespace

std::string turn_line(std::string_view text) {
  // nlohmann::json keeps object keys sorted, which gives the order the tool expects.
  nlohmann::json line = {{"message", {{"content", std::string(text)}, {"role", "user"}}},
                         {"type", "user"}};
  // One message must be one line. The compact form has no line breaks and those in the text are
  // escaped, so the added newline is the only one. Text that is not valid UTF-8 makes the strict
  // handler throw.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict) + "\n";
}

std::optional<std::size_t> find_strip_marker(std::string_view text) {
  std::optional<std::size_t> first;
  for (auto marker : strip_markers) {
    if (auto at = text.find(marker); at != std::string_view::npos && (!first || at < *first)) {
      first = at;
    }
  }
  return first;
}

// Looks in the head alone, so a long reply that mentions a login problem further down is not taken
// for one.
std::optional<std::string> classify_auth_failure(std::string_view text) {
  std::string head(head_chars(text, auth_head_chars));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool found = std::any_of(auth_failure_phrases.begin(), auth_failure_phrases.end(),
                                 [&](auto phrase) { return head.find(phrase) != head.npos; });
  if (!found) return std::nullopt;
  if (text.empty()) return std::string("Authentication failed");
  // The message comes from the original text, not the lowered copy: "Invalid API key\r\nmore"
  // gives "Invalid API key".
  std::string_view first_line = text.substr(0, text.find('\n'));
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  return std::string(trim(first_line));
}

nlohmann::ordered_json token_payload(std::string_view token, std::string_view message_id) {
  nlohmann::ordered_json payload;
  payload["token"] = token;
  payload["message_id"] = message_id;
  return payload;
}

nlohmann::ordered_json tool_use_payload(std::string_view message_id, std::string_view tool_name) {
  nlohmann::ordered_json payload;
  payload["message_id"] = message_id;
  payload["tool_name"] = tool_name;
  return payload;
}

nlohmann::ordered_json auth_error_payload(std::string_view message_id, std::string_view error) {
  nlohmann::ordered_json payload;
  payload["message_id"] = message_id;
  payload["error"] = error;
  return payload;
}

// `message_id` is a function so that the id is read when an event is made; it can change while the
// process lives.
LineEffects StdoutLineReader::handle_line(std::string_view line,
                                          const std::function<std::string()>& message_id) {
  LineEffects effects;
  if (line.empty()) return effects;
  // With exceptions off, a line that is not JSON comes back as discarded and is skipped.
  auto parsed = nlohmann::json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return effects;
  if (text_field_is(parsed, "type", "stream_event")) {
    if (const auto* event = field(parsed, "event"); event && !streaming_stopped_) {
      handle_stream_event(*event, message_id, effects);
    }
  } else if (text_field_is(parsed, "type", "result")) {
    // Must run before the resets, because it reads the login failure found while streaming.
    effects.outcome = handle_result(parsed);
    accumulated_text_.clear();
    auth_head_clean_ = false;
    streaming_stopped_ = false;
    pending_auth_error_.reset();
  }
  return effects;
}

void StdoutLineReader::handle_stream_event(const nlohmann::json& event,
                                           const std::function<std::string()>& message_id,
                                           LineEffects& effects) {
  if (text_field_is(event, "type", "content_block_start")) {
    const auto* block = field(event, "content_block");
    if (!block || !text_field_is(*block, "type", "tool_use")) return;
    const auto* name = field(*block, "name");
    std::string tool = name && name->is_string() ? name->get<std::string>() : "tool";
    // An empty id means no turn is to be shown, as in a bootstrap. Events are dropped, but text is
    // still gathered and checked.
    if (auto id = message_id(); !id.empty()) {
      effects.events.push_back(
          {std::string(command::host_events::sub_tool_use), tool_use_payload(id, tool)});
    }
    return;
  }
  if (!text_field_is(event, "type", "content_block_delta")) return;
  const auto* delta = field(event, "delta");
  if (!delta || !text_field_is(*delta, "type", "text_delta")) return;
  const auto* text = field(*delta, "text");
  if (!text || !text->is_string() || text->get_ref<const std::string&>().empty()) return;
  const auto& token = text->get_ref<const std::string&>();
  // Streaming stops at the first marker, so the text before this token holds
  // none: a marker can only end in the token. Scanning from one marker's
  // length before it keeps each token's cost flat however long the reply.
  const std::size_t before = accumulated_text_.size();
  accumulated_text_ += token;
  // With 100 bytes gathered before, the scan starts at 76; with 24 or fewer, at 0.
  const std::size_t scan_from = before > longest_strip_marker ? before - longest_strip_marker : 0;
  if (find_strip_marker(std::string_view(accumulated_text_).substr(scan_from))) {
    // The token that completes the marker is withheld, and an empty token under the done event
    // closes the stream.
    streaming_stopped_ = true;
    if (auto id = message_id(); !id.empty()) {
      effects.events.push_back(
          {std::string(command::host_events::sub_content_done), token_payload("", id)});
    }
    return;
  }
  // The check reads only the reply's head: once the head is whole and clean,
  // later tokens cannot change its answer.
  if (!pending_auth_error_ && !auth_head_clean_) {
    if (auto failure = classify_auth_failure(accumulated_text_)) {
      // Kept for handle_result, so the turn still ends as a lost login if the result line words it
      // differently.
      pending_auth_error_ = failure;
      streaming_stopped_ = true;
      if (auto id = message_id(); !id.empty()) {
        effects.events.push_back(
            {std::string(command::host_events::auth_error), auth_error_payload(id, *failure)});
        effects.events.push_back(
            {std::string(command::host_events::sub_content_done), token_payload("", id)});
      }
      return;
    }
    // True once the text is longer than its own head: at 200 characters the two are equal and the
    // check goes on, at 201 it is over.
    auth_head_clean_ =
        head_chars(accumulated_text_, auth_head_chars).size() < accumulated_text_.size();
  }
  if (auto id = message_id(); !id.empty()) {
    effects.events.push_back(
        {std::string(command::host_events::sub_token), token_payload(token, id)});
  }
}

std::expected<TurnResult, std::string> StdoutLineReader::handle_result(const nlohmann::json& line) {
  const auto* result = field(line, "result");
  std::string_view text = result && result->is_string()
                              ? std::string_view(result->get_ref<const std::string&>())
                              : std::string_view();
  // The marker is cut before READY is looked for, so "Done. READY\n## Session State" first becomes
  // "Done. READY" and then "Done.".
  if (auto at = find_strip_marker(text)) text = trim_end(text.substr(0, *at));
  if (text.ends_with("READY")) text = trim_end(text.substr(0, text.size() - 5));
  // A failure found while streaming takes precedence; the result text is searched only when there
  // was none.
  if (!pending_auth_error_) pending_auth_error_ = classify_auth_failure(text);
  TurnResult turn{std::string(text), pending_auth_error_, cache_read_of(line)};
  // A reported error fails the turn, unless it is a lost login, which the
  // callers handle through `auth_error`.
  const auto* is_error = field(line, "is_error");
  if (is_error && is_error->is_boolean() && is_error->get<bool>() && !turn.auth_error) {
    // The caller shows this text, so an empty result gets a fixed sentence.
    return std::unexpected(turn.final_text.empty() ? std::string("Claude Code reported an error.")
                                                   : turn.final_text);
  }
  return turn;
}

}  // namespace olvy_os::claude_bridge
