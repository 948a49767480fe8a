/*
 * Looks for the tool on disk, runs it with short commands and turns what it prints into records
 * for the settings views. `billing_info`, `test_connection` and `detect` locate it through
 * `find_tool`, while `claude_auth` has a fallback of its own. No state is kept here between calls.
 * A failed run shows up in the fields of the returned record, and the `to_json` overloads turn
 * absent values into JSON nulls.
 */
#include "claude_bridge/status.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "claude_bridge/locate.hpp"
#include "files/path_text.hpp"

namespace olvy_os::claude_bridge {
namespace {

using nlohmann::ordered_json;

constexpr const char* homebrew_tool = "/opt/homebrew/bin/claude";

std::string trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(space);
  // Text made only of white space has no first character to keep, and the arithmetic below must
  // not see `npos`. For two spaces, "1.0" and a line feed, first is 2 and last is 4, so 3
  // characters remain.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

ordered_json or_null(const std::optional<std::string>& text) {
  // A default-constructed value is JSON null, so the key stays in the object instead of vanishing.
  return text ? ordered_json(*text) : ordered_json();
}

std::optional<std::string> text_of(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  // The type check keeps `get` from throwing on a null or a number; both read as absent.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The search-path hit, else the first candidate that exists.
std::optional<std::filesystem::path> find_tool() {
  if (auto hit = find_on_search_path()) return hit;
  return first_existing_candidate();
}

// The system's reason from the runner's "Could not start {program}: {reason}." sentence.
std::string start_failure_reason(const std::string& program, const std::string& sentence) {
  // "Could not start /bin/x: No such file." becomes "No such file". `test_connection` puts its own
  // prefix with the program's name in front, which would otherwise appear twice.
  const std::string prefix = "Could not start " + program + ": ";
  if (!sentence.starts_with(prefix)) return sentence;
  std::string reason = sentence.substr(prefix.size());
  if (reason.ends_with('.')) reason.pop_back();
  return reason;
}

}  // namespace

// The library finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of their records. Keys are written in the order listed.
void to_json(ordered_json& out, const BillingInfo& value) {
  out = ordered_json{{"billing_mode", value.billing_mode},
                     {"inference_mode", value.inference_mode},
                     {"show_claude_code_settings", value.show_claude_code_settings},
                     {"local_claude_available", value.local_claude_available}};
}

void to_json(ordered_json& out, const ClaudeAuth& value) {
  out = ordered_json{
      {"authenticated", value.authenticated},
      {"subscription_type", or_null(value.subscription_type)},
      {"rate_limit_tier", or_null(value.rate_limit_tier)},
      {"account_email", or_null(value.account_email)},
      {"expires_at", value.expires_at ? ordered_json(*value.expires_at) : ordered_json()},
      {"token_valid", value.token_valid}};
}

void to_json(ordered_json& out, const ConnectionTest& value) {
  out = ordered_json{{"success", value.success},
                     {"version", or_null(value.version)},
                     {"error", or_null(value.error)},
                     {"latency_ms", value.latency_ms}};
}

void to_json(ordered_json& out, const ClaudeCodeDetection& value) {
  out = ordered_json{{"found", value.found},
                     {"binary_path", or_null(value.binary_path)},
                     {"version", or_null(value.version)},
                     {"checked_paths", value.checked_paths}};
}

BillingInfo billing_info() {
  // One search feeds both flags, so they cannot disagree.
  const bool available = find_tool().has_value();
  BillingInfo info;
  info.show_claude_code_settings = available;
  info.local_claude_available = available;
  return info;
}

ClaudeAuth claude_auth(platform::ProcessRunner& runner, std::chrono::milliseconds limit) {
  platform::ProcessRequest request;
  auto hit = find_on_search_path();
  // The fallback path is not checked for existence first; a run that fails reads as signed out.
  request.program = hit ? hit->string() : std::string(homebrew_tool);
  request.arguments = {"auth", "status"};
  request.time_limit = limit;
  auto outcome = runner.run_process(request);
  if (!outcome || !outcome->succeeded()) return ClaudeAuth{};
  // With exceptions turned off, malformed output gives a discarded value, which the object check
  // below rejects.
  const auto status =
      nlohmann::json::parse(trimmed(files::lossy_utf8(outcome->standard_output)), nullptr, false);
  if (!status.is_object()) return ClaudeAuth{};
  auto logged_in = status.find("loggedIn");
  // Strict on type: the string "true" or the number 1 does not count as logged in.
  if (logged_in == status.end() || !logged_in->is_boolean() || !logged_in->get<bool>()) {
    return ClaudeAuth{};
  }
  // The expiry is left empty and so reaches the interface as null; `token_valid` follows from
  // `loggedIn` alone.
  return ClaudeAuth{.authenticated = true,
                    .subscription_type = text_of(status, "subscriptionType"),
                    .rate_limit_tier = text_of(status, "rateLimitTier"),
                    .account_email = text_of(status, "email"),
                    .expires_at = std::nullopt,
                    .token_valid = true};
}

ConnectionTest test_connection(platform::ProcessRunner& runner, platform::Clock& clock,
                               const std::optional<std::string>& binary_path,
                               std::chrono::milliseconds limit) {
  std::optional<std::filesystem::path> tool;
  if (binary_path) {
    // A path that is not accepted raises no error of its own; the general search takes over.
    if (auto accepted = validate_claude_binary(*binary_path)) tool = *accepted;
  }
  if (!tool) tool = find_tool();
  if (!tool) {
    ConnectionTest missing;
    missing.error = "Claude Code binary not found";
    return missing;
  }

  platform::ProcessRequest request;
  request.program = tool->string();
  request.arguments = {"--version"};
  request.time_limit = limit;
  // The measured time covers the whole run of the process, and is reported for failed runs too.
  const auto started = clock.steady_now();
  auto outcome = runner.run_process(request);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.steady_now() - started);
  ConnectionTest test;
  // Clamped before the cast, as -5 would turn into 18446744073709551611.
  test.latency_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  // The order matters: the outcome must exist before its fields are read, and a timeout is tested
  // ahead of the general failure so that the message describes it instead of quoting the error
  // output.
  if (!outcome) {
    test.error = "Failed to run " + request.program + ": " +
                 start_failure_reason(request.program, outcome.error());
  } else if (outcome->timed_out) {
    test.error =
        "Failed to run " + request.program + ": " + platform::describe_ending(*outcome, limit);
  } else if (!outcome->succeeded()) {
    // A tool that fails silently leaves an empty error text here, so `success` is the field to
    // test.
    test.error = trimmed(files::lossy_utf8(outcome->standard_error));
  } else {
    test.success = true;
    test.version = trimmed(files::lossy_utf8(outcome->standard_output));
  }
  return test;
}

ClaudeCodeDetection detect(platform::ProcessRunner& runner, std::chrono::milliseconds limit) {
  ClaudeCodeDetection detection;
  // Filled whether or not the tool is found. A hit on the search path can lie outside this list.
  for (const auto& path : get_candidate_paths()) detection.checked_paths.push_back(path.string());
  if (auto tool = find_tool()) {
    detection.found = true;
    detection.binary_path = tool->string();
    detection.version = get_claude_version(runner, tool->string(), limit);
  }
  return detection;
}

}  // namespace olvy_os::claude_bridge
