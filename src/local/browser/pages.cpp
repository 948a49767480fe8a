/*
 * Keeps a registry of windows and tabs per owner in step with Safari, and opens, moves, shows,
 * lists and closes tabs through AppleScript. A handle is turned into a window id and a tab number
 * counted from 1, taken from the tab's place in its owner's list, so the window's real tab count
 * is compared with the list before a numbered tab is acted on. The registry's mutex guards the
 * owners; opening and closing hold it across their scripts, while calls such as navigate release
 * it once the handle is located. current_page stands apart: it reads the browser in front without
 * the registry.
 */
#include "local/browser/pages.hpp"

#include <charconv>
#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/apps.hpp"
#include "local/browser/runner.hpp"
#include "local/browser_js/snippets.hpp"
#include "platform/services.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::browser {
namespace {

using namespace std::chrono_literals;

constexpr auto load_wait = 20s;
constexpr auto load_poll = 400ms;
constexpr auto launch_wait = 20s;

// Answers nothing on success. The label tells the user what is about to happen if the gate has to
// ask.
std::expected<void, std::string> app_gate(const command::App& app, std::string_view label) {
  return act::ensure_app_drivable(app, std::string(safari_bundle_id), "Safari", label,
                                  std::nullopt);
}

// An optional "+" or "-", then digits only, within 64 bits.
std::optional<std::int64_t> window_id_of(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    // The plus sign has to go because std::from_chars does not accept one. A second sign is then
    // caught as a non-digit, so "+42" gives 42 and "--5" gives nothing.
    text.remove_prefix(1);
  }
  // Also covers empty input and a lone sign, which is how the empty answer of adopt_script comes
  // to mean that there is no window.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // The minus is put back before the conversion, so that the lowest 64-bit value, whose magnitude
  // alone would overflow, still parses.
  std::string digits = negative ? "-" + std::string(text) : std::string(text);
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Digits that do not fit into 64 bits are reported by from_chars as out of range and give no id.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

// Looks for a window with a single blank or start page tab, sets that tab to about:blank and
// answers the window's id, or an empty string if there is none. Windows with two or more tabs are
// passed over, so pages in use are not taken.
constexpr std::string_view adopt_script =
    "tell application \"Safari\"\n"
    "repeat with w in windows\n"
    "if (count of tabs of w) is 1 then\n"
    "set u to URL of tab 1 of w\n"
    "if u is missing value or u is \"about:blank\" or u starts with \"favorites://\" then\n"
    "set adoptId to id of w\n"
    "set URL of tab 1 of window id adoptId to \"about:blank\"\n"
    "set visible of window id adoptId to true\n"
    "return adoptId\n"
    "end if\n"
    "end if\n"
    "end repeat\n"
    "return \"\"\n"
    "end tell";

// Notes the window ids before making a document and then looks for one that was not there, which
// singles out the new window among those already open. It looks up to 20 times with 0.1 seconds
// between, about 2 seconds in all, and then raises an error.
constexpr std::string_view new_window_script =
    "tell application \"Safari\"\n"
    "if not running then launch\n"
    "set beforeIds to id of every window\n"
    "make new document with properties {URL:\"about:blank\"}\n"
    "set newId to missing value\n"
    "repeat with i from 1 to 20\n"
    "repeat with w in windows\n"
    "if beforeIds does not contain (id of w) then set newId to id of w\n"
    "end repeat\n"
    "if newId is not missing value then exit repeat\n"
    "delay 0.1\n"
    "end repeat\n"
    "if newId is missing value then error \"Safari did not open a new window.\"\n"
    "set visible of window id newId to true\n"
    "return newId\n"
    "end tell";

// Waits up to 20 s on the machine's clock for a launched Safari to finish
// launching; never fails.
void wait_for_launch(const command::App& app) {
  auto& clock = app.machine().clock;
  const auto deadline = clock.steady_now() + launch_wait;
  // Start of the current stretch in which no Safari process was seen; empty while one is there.
  std::optional<std::chrono::steady_clock::time_point> gone_since;
  while (clock.steady_now() < deadline) {
    switch (apps::is_finished_launching(app.machine().running_applications, safari_bundle_id)) {
      case apps::LaunchState::finished_launching:
        // A short extra pause after the launch is reported, before the caller starts asking about
        // windows.
        clock.sleep_for(300ms);
        return;
      case apps::LaunchState::launching:
        // The process is there after all, so an earlier gap must not count towards giving up.
        gone_since.reset();
        break;
      case apps::LaunchState::not_running: {
        auto now = clock.steady_now();
        if (!gone_since) gone_since = now;
        // Right after the launch request the process may not be listed yet, so absence is borne
        // for one second. If it is still missing on the first poll past that, there is no point in
        // waiting out the full 20 seconds.
        if (now - *gone_since > 1s) return;
        break;
      }
    }
    clock.sleep_for(100ms);
  }
}

// Registers the window with one about:blank tab, matching what both window scripts leave behind.
// open_page recognises this lone blank entry and puts its first page there instead of opening a
// second tab.
void seed(BrowserState& state, OwnerState& record, std::int64_t window, const std::string& owner,
          platform::Clock& clock) {
  record.window = window;
  record.tabs.clear();
  record.tabs = {TabEntry{unused_handle(state, owner, clock), "about:blank"}};
}

// Leaves the owner with a live window, or answers why not. The caller holds
// the registry's lock.
std::expected<void, std::string> ensure_window(const command::App& app, BrowserState& state,
                                               OwnerState& record, const std::string& owner) {
  auto& clock = app.machine().clock;
  if (record.window) {
    if (window_alive(app, *record.window)) return {};
    // The user has closed the window, so its tabs are gone too. Their handles are dropped together
    // with the id, since they must not be matched to a later window.
    record.window.reset();
    record.tabs.clear();
  }
  auto running = osascript(app, "return application \"Safari\" is running");
  // If the question itself fails, launching is skipped and the new window script below is tried;
  // that script can launch Safari by itself.
  if (running && text::trim(*running) != "true") {
    if (auto launched = osascript(app, "tell application \"Safari\" to launch"); !launched)
      return std::unexpected(launched.error());
    wait_for_launch(app);
    // Adoption is tried just after a launch made here, to use the blank window Safari may open at
    // start. When Safari was already running, its windows belong to the user and a new one is
    // made.
    auto adopted = osascript(app, adopt_script);
    if (!adopted) return std::unexpected(adopted.error());
    // An empty answer gives no id, and control falls through to making a new window.
    if (auto id = window_id_of(text::trim(*adopted))) {
      seed(state, record, *id, owner, clock);
      return {};
    }
  }
  auto made = osascript(app, new_window_script);
  if (!made) return std::unexpected(made.error());
  auto id = window_id_of(*made);
  if (!id) return std::unexpected(std::string("Safari did not report a window id."));
  seed(state, record, *id, owner, clock);
  return {};
}

// A tab's place together with the length of its owner's list at that moment, so that the count can
// be checked after the lock is released.
struct Located {
  ResolvedTab tab;
  std::size_t registered = 0;  // the owner's registered tabs
};

// Reads the owners map, so the caller has to hold the registry's lock.
std::expected<Located, std::string> locate(BrowserState& state, std::string_view handle) {
  auto found = resolve(state, handle);
  if (!found) return std::unexpected(found.error());
  return Located{*found, state.owners.at(found->owner).tabs.size()};
}

// Acting by index is only right while the window holds exactly the registered
// tabs: a tab the user opened or closed there would shift every number.
std::expected<void, std::string> check_tab_count(const command::App& app, const Located& at) {
  auto count = window_tab_count(app, at.tab.window);
  if (!count) return std::unexpected(count.error());
  // With 3 registered tabs and 4 in the window, the numbers can no longer be relied on, so the
  // call answers that the tab is gone rather than act on a neighbour.
  if (*count != static_cast<std::int64_t>(at.registered))
    return std::unexpected(std::string(tab_gone));
  return {};
}

// Resolves the handle under the lock, then checks the window's tab count
// with the lock released.
std::expected<Located, std::string> locate_checked(const command::App& app,
                                                   std::string_view handle) {
  // Declared outside the block so that the result outlives the lock.
  std::expected<Located, std::string> at;
  {
    auto& state = browser_state(app);
    std::lock_guard lock(state.mutex);
    at = locate(state, handle);
  }
  if (!at) return at;
  if (auto checked = check_tab_count(app, *at); !checked) return std::unexpected(checked.error());
  return at;
}

// A script fragment that has to stand inside a tell block for Safari. It shows the window, selects
// the tab and then activates the application.
std::string front_part(std::int64_t window, std::int64_t tab) {
  return fmt::format(
      " set visible of window id {0} to true\n set current tab of window id {0} to tab {1} of "
      "window id {0}\n activate\n",
      window, tab);
}

// How to address a browser that may be in front. The last field picks the wording: Safari knows a
// current tab with a name, while the others are asked for the active tab and its title.
struct FrontBrowser {
  std::string_view bundle_id;
  std::string_view name;
  bool safari_dialect;
};

constexpr FrontBrowser front_browsers[] = {
    {"com.apple.Safari", "Safari", true},
    {"com.google.Chrome", "Google Chrome", false},
    {"com.microsoft.edgemac", "Microsoft Edge", false},
    {"com.brave.Browser", "Brave Browser", false},
    {"company.thebrowser.Browser", "Arc", false},
    {"com.operasoftware.Opera", "Opera", false},
};

}  // namespace

std::expected<void, std::string> check_url(std::string_view url) {
  auto checked = text::ascii_lower(text::trim(url));
  if (checked.starts_with("https://") || checked.starts_with("http://")) return {};
  return std::unexpected(std::string("Only http(s) pages are opened — no custom schemes."));
}

std::expected<OpenResult, std::string> open_page(const command::App& app, const std::string& url,
                                                 bool background,
                                                 const std::optional<std::string>& owner_arg) {
  if (auto gate = app_gate(app, fmt::format("Opening {}", url)); !gate)
    return std::unexpected(gate.error());
  if (auto checked = check_url(url); !checked) return std::unexpected(checked.error());
  // Callers without an owner share the record under the empty name, and so share one window.
  const std::string owner = owner_arg.value_or("");
  auto& state = browser_state(app);
  // Held through every script below, the launch wait included.
  std::lock_guard lock(state.mutex);
  // Creates an empty record for a new owner; ensure_window fills it.
  auto& record = state.owners[owner];
  if (auto window = ensure_window(app, state, record, owner); !window)
    return std::unexpected(window.error());
  const auto window = *record.window;
  // Chosen before the script runs, but handed out and stored only once Safari has done its part.
  auto handle = unused_handle(state, owner, app.machine().clock);
  // True right after a window was made or adopted. A lone tab recorded with another address is
  // kept, and a new tab is added.
  const bool reuse = record.tabs.size() == 1 && record.tabs.front().url == "about:blank";
  std::int64_t index = 1;
  std::string script = "on run argv\n tell application \"Safari\"\n";
  if (reuse) {
    // The URL travels as an argument to the script and is not written into it, so quotes or line
    // breaks in it cannot change the script.
    script += fmt::format(" set URL of tab 1 of window id {} to (item 1 of argv)\n", window);
  } else {
    script += fmt::format(
        " make new tab at end of tabs of window id {} with properties {{URL:(item 1 of argv)}}\n",
        window);
    // Counted from the registry: with two registered tabs, the new one is taken as number 3.
    // front_part needs this number to select it.
    index = static_cast<std::int64_t>(record.tabs.size()) + 1;
  }
  if (!background) script += front_part(window, index);
  script += " end tell\nend run";
  // On failure the tab list is left as it was, so no handle exists for a page that was never
  // opened.
  if (auto opened = osascript(app, script, url); !opened) return std::unexpected(opened.error());
  if (reuse) {
    // Replaces the blank entry as a whole, its placeholder handle included, so the handle answered
    // here is the one that finds the tab.
    record.tabs.front() = TabEntry{handle, url};
  } else {
    record.tabs.push_back(TabEntry{handle, url});
  }
  return OpenResult{handle, fmt::format("Opened {}{}", url,
                                        background ? " in the background" : " — front and center")};
}

std::expected<std::string, std::string> navigate(const command::App& app, const std::string& handle,
                                                 const std::string& url) {
  if (auto gate = app_gate(app, fmt::format("Going to {}", url)); !gate)
    return std::unexpected(gate.error());
  if (auto checked = check_url(url); !checked) return std::unexpected(checked.error());
  std::expected<Located, std::string> at;
  {
    auto& state = browser_state(app);
    std::lock_guard lock(state.mutex);
    at = locate(state, handle);
    // Tab numbers count from 1 and the vector from 0, so tab 3 is tabs[2]. The stored address also
    // matters to open_page, which reuses a lone tab still recorded as about:blank.
    if (at) state.owners.at(at->tab.owner).tabs[at->tab.tab_index - 1].url = url;
  }
  if (!at) return std::unexpected(at.error());
  if (auto checked = check_tab_count(app, *at); !checked) return std::unexpected(checked.error());
  auto script = fmt::format(
      "on run argv\n tell application \"Safari\" to set URL of tab {} of window id {} to (item 1 "
      "of argv)\nend run",
      at->tab.tab_index, at->tab.window);
  // Success means that Safari took the address; loading goes on after this call has returned.
  if (auto sent = osascript(app, script, url); !sent) return std::unexpected(sent.error());
  return std::string("Navigating.");
}

std::expected<std::string, std::string> wait_for_load(const command::App& app,
                                                      const std::string& handle) {
  if (auto gate = app_gate(app, "Waiting for a page"); !gate) return std::unexpected(gate.error());
  auto at = locate_checked(app, handle);
  if (!at) return std::unexpected(at.error());
  auto& clock = app.machine().clock;
  const auto deadline = clock.steady_now() + load_wait;
  // Copied into a string once, as the same snippet is sent on each round.
  const std::string snippet(browser_js::load_state());
  while (true) {
    auto state = js_in_tab(app, at->tab.window, at->tab.tab_index, snippet);
    // Looks for the quoted word in the page's answer without parsing it as JSON.
    if (state && state->find("\"complete\"") != std::string::npos) return state;
    // Tested after the probe, so the page is asked at least once. A script error in an earlier
    // round is retried, since a page changing over may not answer; at the deadline, the last
    // answer or error is returned as it is.
    if (clock.steady_now() >= deadline) return state;
    clock.sleep_for(load_poll);
  }
}

std::expected<std::string, std::string> go_back(const command::App& app,
                                                const std::string& handle) {
  if (auto gate = app_gate(app, "Going back"); !gate) return std::unexpected(gate.error());
  auto at = locate_checked(app, handle);
  if (!at) return std::unexpected(at.error());
  return js_in_tab(app, at->tab.window, at->tab.tab_index, std::string(browser_js::go_back()));
}

std::expected<std::string, std::string> show_tab(const command::App& app, const std::string& handle,
                                                 const std::optional<std::string>& owner) {
  if (auto gate = app_gate(app, "Showing a page"); !gate) return std::unexpected(gate.error());
  std::expected<Located, std::string> at;
  {
    auto& state = browser_state(app);
    std::lock_guard lock(state.mutex);
    at = locate(state, handle);
  }
  if (!at) return std::unexpected(at.error());
  // Tested after the handle is found, and before Safari is asked for anything about the tab. An
  // absent or empty owner may show any registered tab.
  if (owner && !owner->empty() && *owner != at->tab.owner) {
    return std::unexpected(std::string(
        "That tab belongs to a different companion — list your own tabs and try again."));
  }
  if (auto checked = check_tab_count(app, *at); !checked) return std::unexpected(checked.error());
  auto script = fmt::format("tell application \"Safari\"\n{}end tell",
                            front_part(at->tab.window, at->tab.tab_index));
  if (auto shown = osascript(app, script); !shown) return std::unexpected(shown.error());
  return std::string("It's on screen.");
}

std::expected<std::string, std::string> close_tab(const command::App& app,
                                                  const std::string& handle) {
  if (auto gate = app_gate(app, "Closing a tab"); !gate) return std::unexpected(gate.error());
  auto& state = browser_state(app);
  // Held until the entry is erased. If another call changed the list between the count check and
  // the close, the number could point at a different tab.
  std::lock_guard lock(state.mutex);
  auto at = locate(state, handle);
  if (!at) return std::unexpected(at.error());
  if (auto checked = check_tab_count(app, *at); !checked) return std::unexpected(checked.error());
  auto closed =
      osascript(app, fmt::format("tell application \"Safari\" to close tab {} of window id {}",
                                 at->tab.tab_index, at->tab.window));
  if (!closed) return std::unexpected(closed.error());
  auto& tabs = state.owners.at(at->tab.owner).tabs;
  // Done only after Safari has closed the tab. Erasing moves later entries down just as Safari
  // renumbers its tabs: after closing tab 2 of 3, the former tab 3 is number 2 in both.
  tabs.erase(tabs.begin() + (at->tab.tab_index - 1));
  return std::string("Closed.");
}

// The way in for the element actions, which need the tab's place but not the length of the owner's
// list.
std::expected<ResolvedTab, std::string> resolve_checked(const command::App& app,
                                                        std::string_view handle) {
  auto at = locate_checked(app, handle);
  if (!at) return std::unexpected(at.error());
  return at->tab;
}

std::vector<TabEntry> list_tabs(const command::App& app, const std::optional<std::string>& owner) {
  auto& state = browser_state(app);
  std::lock_guard lock(state.mutex);
  // Clears out windows the user has closed before the list is built, so their tabs are not
  // offered. The owner's record itself stays, and the next open_page makes a new window for it.
  for (auto& [name, record] : state.owners) {
    if (record.window && !window_alive(app, *record.window)) {
      record.window.reset();
      record.tabs.clear();
    }
  }
  return list_tabs_for(state, owner);
}

MediaPlaying media_playing(const command::App& app) {
  // A copy of what one probe needs, so the registry does not have to stay locked while pages are
  // asked.
  struct Probe {
    std::string owner;
    std::int64_t window;
    std::int64_t tab_index;
    std::string handle;
  };
  std::vector<Probe> probes;
  {
    auto& state = browser_state(app);
    std::lock_guard lock(state.mutex);
    for (const auto& [owner, record] : state.owners) {
      // An owner without a window has no place to send a script to.
      if (!record.window) continue;
      for (std::size_t i = 0; i < record.tabs.size(); ++i) {
        probes.push_back(
            {owner, *record.window, static_cast<std::int64_t>(i + 1), record.tabs[i].handle});
      }
    }
  }
  const std::string probe_script(browser_js::media_probe());
  for (const auto& probe : probes) {
    auto answered = js_in_tab(app, probe.window, probe.tab_index, probe_script);
    // A tab that fails to answer or answers something unreadable is passed over, so one bad page
    // does not hide media playing in another.
    if (!answered) continue;
    auto parsed = nlohmann::json::parse(text::trim(*answered), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) continue;
    auto playing = parsed.find("playing");
    // Only the JSON boolean true counts as playing.
    if (playing == parsed.end() || *playing != true) continue;
    auto title = parsed.find("title");
    // Stops at the first playing tab in the order collected; others that may be playing are not
    // reported. The title is left out when the page gives none or one that is not a string.
    return MediaPlaying{true, probe.owner, probe.handle,
                        title != parsed.end() && title->is_string()
                            ? std::optional<std::string>(title->get<std::string>())
                            : std::nullopt};
  }
  return MediaPlaying{};
}

std::expected<CurrentPage, std::string> current_page(const command::App& app) {
  auto& machine = app.machine();
  // Leaves out this process, so that having its own window in front does not hide the browser
  // behind it. The plain frontmost application is the fallback when no other is found.
  auto front = apps::frontmost_other_app(machine.running_applications, machine.windows,
                                         machine.running_applications.own_pid());
  if (!front) front = apps::frontmost_app(machine.running_applications);
  if (!front) return std::unexpected(std::string("Could not tell which app is in front."));
  const FrontBrowser* browser = nullptr;
  for (const auto& row : front_browsers) {
    // An application without a bundle id matches no row and ends in the refusal below, which names
    // it.
    if (front->bundle_id && *front->bundle_id == row.bundle_id) browser = &row;
  }
  if (!browser) {
    return std::unexpected(
        fmt::format("The app in front is {} — not a browser I can read a page from.", front->name));
  }
  auto script =
      browser->safari_dialect
          ? fmt::format(
                "tell application \"{}\"\n set t to current tab of front window\n return (URL of "
                "t) & linefeed & (name of t)\nend tell",
                browser->name)
          : fmt::format(
                "tell application \"{}\"\n set t to active tab of front window\n return (URL of "
                "t) & linefeed & (title of t)\nend tell",
                browser->name);
  auto read = osascript(app, script);
  if (!read) return std::unexpected(read.error());
  auto line_break = read->find('\n');
  // The script puts the URL on the first line and the title after it. Without a line break, find
  // gives npos and substr takes the whole text as the URL, leaving the title empty.
  std::string url(text::trim(std::string_view(*read).substr(0, line_break)));
  std::string title = line_break == std::string::npos
                          ? std::string()
                          : std::string(text::trim(std::string_view(*read).substr(line_break + 1)));
  // Covers output that is blank or starts with the line break: there is a browser in front, but no
  // address to report.
  if (url.empty())
    return std::unexpected(fmt::format("{} has no page open in front.", browser->name));
  return CurrentPage{std::string(browser->name), url, title};
}

}  // namespace olvy_os::local::browser
