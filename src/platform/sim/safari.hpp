#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/process_runner.hpp"

// The simulated Safari: its windows and tabs as data, and the one way the
// host reaches it, AppleScript run by `osascript`. Only the scripts the host
// sends are understood (numbers may vary); anything else exits 1 with
// "unknown script". The scenario section "safari" is described in
// src/platform/sim/README.md.
namespace olvy_os::platform {
struct Scenario;
}

namespace olvy_os::platform::sim {

struct SafariTab {
  std::string url;  // empty: no page (AppleScript's missing value)
  std::string title;
  std::string ready_state = "complete";
  std::vector<std::string> history;  // earlier URLs, oldest first
  bool playing = false;              // audible media plays
  // Which page of the page server shows this tab; 0 until a script first runs
  // there (not a scenario key).
  std::int64_t page = 0;
  friend bool operator==(const SafariTab&, const SafariTab&) = default;
};

struct SafariWindow {
  std::int64_t id = 0;
  std::vector<SafariTab> tabs;
  std::size_t current_tab = 1;  // 1-based, as AppleScript counts
  bool visible = true;
  std::array<std::int64_t, 4> bounds{0, 25, 1280, 825};  // left, top, right, bottom
  friend bool operator==(const SafariWindow&, const SafariWindow&) = default;
};

// How a page answers the page scripts that hold `holds`: each run takes the
// next answer, and the last one repeats.
struct SafariPageScript {
  std::string holds;
  std::vector<std::string> answers;
  std::size_t runs = 0;
  friend bool operator==(const SafariPageScript&, const SafariPageScript&) = default;
};

// What a page shows once a tab is sent to its URL.
struct SafariPage {
  std::optional<std::string> title;  // the URL when absent
  std::string ready_state = "complete";
  bool playing = false;
  std::vector<SafariPageScript> scripts;  // the first that a script holds answers it
  friend bool operator==(const SafariPage&, const SafariPage&) = default;
};

// The answer that replaces every run of one kind of script.
struct SafariScriptAnswer {
  int status = 1;
  std::string standard_output;
  std::string standard_error;
  friend bool operator==(const SafariScriptAnswer&, const SafariScriptAnswer&) = default;
};

struct SafariModel {
  std::vector<SafariWindow> windows;  // front to back
  std::map<std::string, SafariPage> pages;
  // How many reads of the running list see a launched Safari still launching.
  int launch_polls = 3;
  std::map<std::string, SafariScriptAnswer> failures;  // kind of script -> answer
  // "http://127.0.0.1:PORT": every page script runs in a real page held there.
  std::optional<std::string> page_server;
  std::int64_t pages_made = 0;  // the last page number handed to a tab
  friend bool operator==(const SafariModel&, const SafariModel&) = default;
};

// A page script for the page server: run `script` in page `page`, which shows
// `url` (empty: no page) unless the page itself went elsewhere since.
struct PageScriptRun {
  std::string server;
  std::int64_t page = 0;
  std::string url;
  std::string script;
};

// Posts the script to the page server and answers what osascript prints for
// its value. Blocks on the network: never under the machine's lock.
ProcessOutcome run_in_page_server(const PageScriptRun& run);

// The kinds of script, as the "failures" section names them.
inline constexpr const char* safari_script_kinds[] = {
    "get_name",   "is_running", "launch", "adopt", "new_window",   "open",  "navigate",
    "javascript", "count_tabs", "show",   "close", "current_page", "bounds"};

std::expected<SafariModel, std::string> parse_safari_section(const nlohmann::json& value);

// One run of `osascript ARGUMENTS`: its outcome, and what it did that the
// machine journals after the run itself (launch, activate).
struct SafariRun {
  ProcessOutcome outcome;
  std::vector<nlohmann::ordered_json> effects;
  // Set instead of `outcome` when the script runs in the page server's page.
  std::optional<PageScriptRun> in_page;
};

// Runs the script against `scenario` (its Safari model, running applications,
// front application and windows), changing them as Safari would. The caller
// holds the machine's lock.
SafariRun run_osascript(Scenario& scenario, const std::vector<std::string>& arguments);

// Reading the running list moves launches on: a Safari started by "launch"
// finishes launching after the model's number of polls.
void tick_launches(Scenario& scenario);

}  // namespace olvy_os::platform::sim
