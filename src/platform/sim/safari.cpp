/*
 * Answers osascript runs from a model of Safari held in the scenario, and reads that model from
 * JSON. A script must match one of a fixed set of patterns in full; the match gives its kind and
 * the numbers or name in it. The model is then changed as the script would change the browser, and
 * the outcome carries what osascript would print. Windows and tabs live in the scenario, so
 * changes last from run to run, while journal entries and scripts meant for a page server go back
 * to the caller with the outcome.
 */
#include "platform/sim/safari.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include <fmt/format.h>

#include "platform/sim/page_scripts.hpp"
#include "platform/sim/scenario.hpp"

namespace olvy_os::platform::sim {
namespace {

using json = nlohmann::json;

constexpr std::string_view safari_bundle_id = "com.apple.Safari";

// --- The scripts the simulated Safari understands -----------------------------
//
// In a pattern, "{}" stands for a whole number and "{name}" for an application
// name (no double quote in it).

constexpr std::string_view get_name = "tell application \"Safari\" to get name";
constexpr std::string_view is_running = "return application \"Safari\" is running";
constexpr std::string_view launch = "tell application \"Safari\" to launch";
constexpr std::string_view count_tabs =
    "tell application \"Safari\" to return count of tabs of window id {}";
constexpr std::string_view close_tab =
    "tell application \"Safari\" to close tab {} of window id {}";
constexpr std::string_view navigate =
    "on run argv\n tell application \"Safari\" to set URL of tab {} of window id {} to (item 1 of "
    "argv)\nend run";
constexpr std::string_view javascript =
    "on run argv\n tell application \"Safari\" to do JavaScript (item 1 of argv) in tab {} of "
    "window id {}\nend run";
// The numbers are the window read, the window set, the width and the height. Braces such as "{item
// 1 of b" are plain text to match(), which treats just "{}" and "{name}" as placeholders.
constexpr std::string_view bounds =
    "tell application \"Safari\"\nset b to bounds of window id {}\nset bounds of window id {} to "
    "{item 1 of b, item 2 of b, (item 1 of b) + {}, (item 2 of b) + {}}\nend tell";
constexpr std::string_view show_tab =
    "tell application \"Safari\"\n set visible of window id {} to true\n set current tab of window "
    "id {} to tab {} of window id {}\n activate\nend tell";
constexpr std::string_view current_page_safari =
    "tell application \"{name}\"\n set t to current tab of front window\n return (URL of t) & "
    "linefeed & (name of t)\nend tell";
constexpr std::string_view current_page_chromium =
    "tell application \"{name}\"\n set t to active tab of front window\n return (URL of t) & "
    "linefeed & (title of t)\nend tell";
// Has no placeholders, so it must match letter for letter. The loop in it is not interpreted: the
// "adopt" branch of Safari::run() does the same work, and a change to one needs a change to the
// other.
constexpr std::string_view adopt =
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
// Matched as a whole like the adopt script. Its wait for the window has no counterpart in
// Safari::run(), where the new window exists at once.
constexpr std::string_view new_window =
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
constexpr std::string_view open_head = "on run argv\n tell application \"Safari\"\n";
constexpr std::string_view open_reuse = " set URL of tab 1 of window id {} to (item 1 of argv)\n";
constexpr std::string_view open_new_tab =
    " make new tab at end of tabs of window id {} with properties {URL:(item 1 of argv)}\n";
constexpr std::string_view open_front =
    " set visible of window id {} to true\n set current tab of window id {} to tab {} of window id "
    "{}\n activate\n";
constexpr std::string_view open_tail = " end tell\nend run";

// What the placeholders held, in the order they stand in the script. For "close tab 2 of window id
// 7" numbers is {2, 7}: the tab comes first, then the window.
struct Captures {
  std::vector<std::int64_t> numbers;
  std::string name;
};

// Whether `text` is `pattern` with its placeholders filled.
std::optional<Captures> match(std::string_view text, std::string_view pattern) {
  // Eats both texts from the front, one placeholder or one character at a time. There is no
  // backtracking, so a number takes as many digits as it can.
  Captures out;
  while (!pattern.empty()) {
    if (pattern.starts_with("{}")) {
      std::size_t end = 0;
      // A minus sign is let through so that a script asking for tab -1 is still recognised and
      // fails later as a bad index, not as an unknown script.
      if (end < text.size() && text[end] == '-') ++end;
      std::size_t digits = end;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end == digits) return std::nullopt;
      std::int64_t number = 0;
      auto [at, error] = std::from_chars(text.data(), text.data() + end, number);
      // A number too large for 64 bits ends up here and makes the whole script unrecognised.
      if (error != std::errc{} || at != text.data() + end) return std::nullopt;
      out.numbers.push_back(number);
      text.remove_prefix(end);
      pattern.remove_prefix(2);
    } else if (pattern.starts_with("{name}")) {
      auto end = text.find('"');
      // The name runs up to the next double quote, which stays in the text to be matched by the
      // pattern's own quote. An empty name is no match.
      if (end == 0 || end == std::string_view::npos) return std::nullopt;
      out.name = std::string(text.substr(0, end));
      text.remove_prefix(end);
      pattern.remove_prefix(6);
    } else {
      if (text.empty() || text.front() != pattern.front()) return std::nullopt;
      text.remove_prefix(1);
      pattern.remove_prefix(1);
    }
  }
  // Text left over after the pattern ends means a longer script, not this one.
  if (!text.empty()) return std::nullopt;
  return out;
}

// Which optional parts an open script has. It decides how many numbers were captured: one for the
// window, and four more when the script also brings the tab to the front.
struct OpenForm {
  bool reuse;
  bool front;
};

// The open script in its four forms: into the seed tab or a new tab, with or
// without bringing it to the front.
std::optional<std::pair<OpenForm, Captures>> match_open(std::string_view script) {
  for (bool reuse : {true, false}) {
    for (bool front : {true, false}) {
      // The pieces go in as arguments, not as the format string, so fmt leaves their "{}" and
      // "{URL:...}" alone and match() still finds the placeholders.
      auto pattern = fmt::format("{}{}{}{}", open_head, reuse ? open_reuse : open_new_tab,
                                 front ? open_front : "", open_tail);
      if (auto captured = match(script, pattern))
        return std::pair{OpenForm{reuse, front}, *captured};
    }
  }
  return std::nullopt;
}

// --- Answers --------------------------------------------------------------------

ProcessOutcome answer(int status, std::string out, std::string err) {
  ProcessOutcome outcome;
  outcome.exit_code = status;
  outcome.standard_output = std::move(out);
  outcome.standard_error = std::move(err);
  return outcome;
}

// osascript prints a script's result and a line break; nothing for no result.
ProcessOutcome printed(std::string_view value) {
  return answer(0, value.empty() ? "" : fmt::format("{}\n", value), "");
}

// A failed script: status 1, the message on standard error and nothing on standard output.
ProcessOutcome execution_error(std::string_view message) {
  return answer(1, "", fmt::format("execution error: {}\n", message));
}

// One run's view of the simulated browser. It refers to the scenario and does not own it, so the
// scenario must outlive it and keeps the changes. Effects and in_page start out empty and are
// moved into the result once the run is over.
class Safari {
 public:
  explicit Safari(Scenario& scenario) : scenario_(scenario), model_(scenario.safari) {}

  std::vector<nlohmann::ordered_json> effects;
  std::optional<PageScriptRun> in_page;

  // Safari counts as running as soon as it is among the scenario's apps, even while it still
  // reports itself launching. The pointer goes stale when an app is added to that list.
  SimApp* app() {
    auto found = std::ranges::find_if(scenario_.apps, [](const SimApp& a) {
      return a.bundle.bundle_id == std::optional<std::string>(safari_bundle_id);
    });
    return found == scenario_.apps.end() ? nullptr : &*found;
  }

  // Starts Safari when it is installed and not running: it opens one window
  // with a blank tab and reports itself launching for a few polls.
  std::expected<void, std::string> ensure_running() {
    if (app()) return {};
    auto bundle = std::ranges::find(
        scenario_.installed, std::optional<std::string>(safari_bundle_id), &SimBundle::bundle_id);
    if (bundle == scenario_.installed.end())
      return std::unexpected(std::string("Can't get application \"Safari\". (-1728)"));
    // One above the highest pid in use, and at least 1000: with apps 400 and 1200 running, Safari
    // gets 1201.
    std::int32_t pid = 1000;
    for (const auto& running : scenario_.apps) pid = std::max(pid, running.pid + 1);
    // With no launch polls it is finished at once; otherwise tick_launches() counts the polls
    // down.
    scenario_.apps.push_back(SimApp{.name = std::string("Safari"),
                                    .pid = pid,
                                    .bundle = *bundle,
                                    .finished_launching = model_.launch_polls <= 0,
                                    .launch_polls_left = model_.launch_polls});
    SafariWindow window{.id = next_window_id(), .tabs = {SafariTab{}}};
    // The front of the list is the front window, which current_page() relies on. Windows the
    // scenario already listed stay behind the new one.
    model_.windows.insert(model_.windows.begin(), window);
    effects.push_back({{"kind", "launch"}, {"pid", pid}, {"path", bundle->path.value_or("")}});
    return {};
  }

  // The journal entry is queued in effects, not written here, so entries keep the order in which
  // the run caused them.
  void activate() {
    auto* safari = app();
    if (!safari) return;
    auto pid = safari->pid;
    scenario_.frontmost_pid = pid;
    raise_windows(scenario_, pid);
    effects.push_back({{"kind", "activate"}, {"pid", pid}});
  }

  // One above the highest id now present: windows 3 and 7 give 8, and no windows give 1. Closing
  // the highest window frees its id for use again.
  std::int64_t next_window_id() const {
    std::int64_t id = 0;
    for (const auto& window : model_.windows) id = std::max(id, window.id);
    return id + 1;
  }

  // The pointer leads into the model's window list, so look the window up again after a window is
  // added or removed.
  std::expected<SafariWindow*, std::string> window(std::int64_t id) {
    auto found = std::ranges::find(model_.windows, id, &SafariWindow::id);
    if (found == model_.windows.end())
      return std::unexpected(
          fmt::format("Safari got an error: Can't get window id {}. (-1728)", id));
    return &*found;
  }

  std::expected<SafariTab*, std::string> tab(std::int64_t window_id, std::int64_t index) {
    auto found = window(window_id);
    if (!found) return std::unexpected(found.error());
    auto& tabs = (*found)->tabs;
    // Tabs count from 1, as in AppleScript. The test for less than 1 comes first because a
    // negative index would turn into a huge one in the unsigned comparison. In a window of three
    // tabs, 3 gives the last tab and 4 an error.
    if (index < 1 || static_cast<std::size_t>(index) > tabs.size()) {
      return std::unexpected(fmt::format(
          "Safari got an error: Can't get tab {} of window id {}. Invalid index. (-1728)", index,
          window_id));
    }
    return &tabs[static_cast<std::size_t>(index - 1)];
  }

  // The tab goes to `url`; the page there decides its title and state.
  void load(SafariTab& tab, const std::string& url) {
    // Leaving a real page puts it on the history that go-back reads; an empty or blank tab is not
    // worth going back to.
    if (!tab.url.empty() && tab.url != "about:blank") tab.history.push_back(tab.url);
    tab.url = url;
    auto page = model_.pages.find(url);
    SafariPage shown = page == model_.pages.end() ? SafariPage{} : page->second;
    // A page without a title of its own shows its URL, and the blank page shows nothing. A URL the
    // scenario does not list loads with the default page's state.
    tab.title = shown.title.value_or(url == "about:blank" ? "" : url);
    tab.ready_state = shown.ready_state;
    tab.playing = shown.playing;
  }

  ProcessOutcome run(std::string_view kind, const Captures& c,
                     const std::optional<std::string>& arg);
  ProcessOutcome open_script(const OpenForm& form, const Captures& c, const std::string& url);

 private:
  ProcessOutcome bring_forward(std::int64_t v, std::int64_t w, std::int64_t t, std::int64_t u);
  ProcessOutcome run_javascript(SafariTab& tab, const std::string& script);
  ProcessOutcome current_page(const std::string& name);

  Scenario& scenario_;
  SafariModel& model_;
};

ProcessOutcome Safari::run_javascript(SafariTab& tab, const std::string& script) {
  if (script == page_scripts::load_state) {
    // ordered_json keeps the keys in the order written here, so the printed text is stable.
    nlohmann::ordered_json state{
        {"ready", tab.ready_state}, {"title", tab.title}, {"url", tab.url}};
    return printed(state.dump());
  }
  if (script == page_scripts::go_back) {
    // Built before the tab moves, so "from" names the page being left. With an empty history the
    // report is the same and the tab stays where it is.
    nlohmann::ordered_json report{
        {"ok", true},
        {"from", tab.url},
        {"note",
         "going back — wait_for_page, then read_web_page (element refs reset on navigation)"}};
    if (!tab.history.empty()) {
      // A copy, since load() writes to the same history list that this text comes from.
      auto previous = tab.history.back();
      tab.history.pop_back();
      load(tab, previous);
      tab.history.pop_back();  // load() noted the page being left
    }
    return printed(report.dump());
  }
  if (script == page_scripts::media_probe) {
    if (!tab.playing) return printed(R"({"playing":false})");
    // The probe cuts the title to 120 UTF-16 units; the simulated titles are ASCII.
    nlohmann::ordered_json playing{{"playing", true}, {"title", tab.title.substr(0, 120)}};
    return printed(playing.dump());
  }
  // Other scripts are answered by the scenario's entry for the tab's current URL; the first row
  // whose text occurs in the script wins, so a row with a broad text belongs after narrower ones.
  if (auto page = model_.pages.find(tab.url); page != model_.pages.end()) {
    for (auto& known : page->second.scripts) {
      if (known.answers.empty() || script.find(known.holds) == std::string::npos) continue;
      // Answers are used in turn and the last one repeats: with two answers, runs 1, 2 and 3 get
      // the first, the second and the second. The count is kept with the page, so tabs on the same
      // URL share it.
      const auto& said = known.answers[std::min(known.runs, known.answers.size() - 1)];
      ++known.runs;
      return printed(said);
    }
  }
  return execution_error(
      "Safari got an error: the simulated page runs only the load-state, go-back and media "
      "scripts and those its scenario answers. (-1)");
}

// Just Safari is modelled, so a script naming another browser fails as if that browser had no
// window.
ProcessOutcome Safari::current_page(const std::string& name) {
  if (name != "Safari")
    return execution_error(
        fmt::format("Can't get front window of application \"{}\". (-1728)", name));
  if (model_.windows.empty())
    return execution_error("Safari got an error: Can't get window 1. Invalid index. (-1719)");
  auto& front = model_.windows.front();
  if (front.tabs.empty() || front.current_tab < 1 || front.current_tab > front.tabs.size())
    return execution_error("Safari got an error: Can't get current tab of window 1. (-1728)");
  const auto& current = front.tabs[front.current_tab - 1];
  // URL first, title after the line break, the order in which the script joins them.
  return printed(fmt::format("{}\n{}", current.url, current.title));
}

ProcessOutcome Safari::open_script(const OpenForm& form, const Captures& c,
                                   const std::string& url) {
  // The first number is the window of the URL line; numbers 1 to 4 exist just when the script has
  // the part that brings the tab to the front.
  auto window_id = c.numbers[0];
  auto found = window(window_id);
  if (!found) return execution_error(found.error());
  SafariWindow& target = **found;
  if (form.reuse) {
    if (target.tabs.empty()) return execution_error(tab(window_id, 1).error());
    load(target.tabs.front(), url);
  } else {
    target.tabs.push_back(SafariTab{});
    load(target.tabs.back(), url);
  }
  // The tab to show comes from the script, not from the tab just added. For a window that had
  // three tabs, the script must name tab 4 to show the new one. An error here does not undo the
  // load above.
  if (form.front) return bring_forward(c.numbers[1], c.numbers[2], c.numbers[3], c.numbers[4]);
  return printed("");
}

// " set visible of window id V to true", " set current tab of window id W to
// tab T of window id U", " activate".
ProcessOutcome Safari::bring_forward(std::int64_t v, std::int64_t w, std::int64_t t,
                                     std::int64_t u) {
  // The steps run in the script's order and an error stops them without undoing earlier ones: a
  // bad tab number leaves the window visible but its current tab and the front app unchanged.
  auto shown = window(v);
  if (!shown) return execution_error(shown.error());
  (*shown)->visible = true;
  auto holder = window(w);
  if (!holder) return execution_error(holder.error());
  auto chosen = tab(u, t);
  if (!chosen) return execution_error(chosen.error());
  if (u != w)
    return execution_error(
        "Safari got an error: Can't set current tab to a tab of another window. (-10006)");
  (*holder)->current_tab = static_cast<std::size_t>(t);
  activate();
  return printed("");
}

ProcessOutcome Safari::run(std::string_view kind, const Captures& c,
                           const std::optional<std::string>& arg) {
  // Answered before Safari is started, since asking whether it runs must not launch it.
  if (kind == "is_running") return printed(app() ? "true" : "false");
  // Starts Safari for the remaining kinds, so even the "launch" kind has nothing more to do below.
  // When Safari is not installed, they fail here.
  if (auto running = ensure_running(); !running) return execution_error(running.error());
  if (kind == "get_name") return printed("Safari");
  if (kind == "launch") return printed("");
  if (kind == "count_tabs") {
    auto found = window(c.numbers[0]);
    if (!found) return execution_error(found.error());
    return printed(std::to_string((*found)->tabs.size()));
  }
  if (kind == "close") {
    auto found = tab(c.numbers[1], c.numbers[0]);
    if (!found) return execution_error(found.error());
    // The window must exist, as tab() has just found a tab in it.
    auto& target = **window(c.numbers[1]);
    auto index = static_cast<std::size_t>(c.numbers[0]);
    target.tabs.erase(target.tabs.begin() + static_cast<std::ptrdiff_t>(index - 1));
    // A window goes away with its last tab. Once it is erased, target no longer refers to it and
    // must not be used.
    if (target.tabs.empty()) {
      std::erase_if(model_.windows, [&](const SafariWindow& w) { return w.id == c.numbers[1]; });
    } else if (target.current_tab > target.tabs.size() || target.current_tab > index) {
      target.current_tab = std::max<std::size_t>(1, target.current_tab - 1);
    }
    return printed("");
  }
  if (kind == "navigate") {
    auto found = tab(c.numbers[1], c.numbers[0]);
    if (!found) return execution_error(found.error());
    // The argument is present, because run_osascript() turns away "on run argv" scripts without
    // one.
    load(**found, *arg);
    return printed("");
  }
  if (kind == "javascript") {
    auto found = tab(c.numbers[1], c.numbers[0]);
    if (!found) return execution_error(found.error());
    // With a page server set, no script is answered from the model, not even load-state or
    // go-back. The request is left in in_page for the caller and the outcome here is a default
    // one.
    if (model_.page_server) {
      auto& shown = **found;
      // Zero means the tab has no number yet. It gets the next one with its first script and keeps
      // it when it loads another URL.
      if (shown.page == 0) shown.page = ++model_.pages_made;
      in_page = PageScriptRun{*model_.page_server, shown.page, shown.url, *arg};
      return {};
    }
    return run_javascript(**found, *arg);
  }
  if (kind == "bounds") {
    auto read = window(c.numbers[0]);
    if (!read) return execution_error(read.error());
    auto set = window(c.numbers[1]);
    if (!set) return execution_error(set.error());
    // Copies the old frame, then keeps its left and top and sets the size: {100, 50, 900, 650}
    // with 1280 and 720 becomes {100, 50, 1380, 770}.
    const auto [left, top, right, bottom] = (*read)->bounds;
    (*set)->bounds = {left, top, left + c.numbers[2], top + c.numbers[3]};
    return printed("");
  }
  if (kind == "show") return bring_forward(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]);
  if (kind == "adopt") {
    // Takes the first window in list order that has a single blank tab. An empty URL stands for
    // AppleScript's missing value.
    for (auto& w : model_.windows) {
      if (w.tabs.size() != 1) continue;
      const auto& url = w.tabs.front().url;
      if (url.empty() || url == "about:blank" || url.starts_with("favorites://")) {
        load(w.tabs.front(), "about:blank");
        w.visible = true;
        return printed(std::to_string(w.id));
      }
    }
    // No window to adopt is not an error: the status is 0 and nothing is printed, so the caller
    // has to check for empty output.
    return printed("");
  }
  if (kind == "new_window") {
    // If Safari was not running, ensure_running() has already opened a window of its own. Starting
    // from no windows, that one is 1, and this one is 2 and goes in front of it.
    SafariWindow made{.id = next_window_id(), .tabs = {SafariTab{}}};
    load(made.tabs.front(), "about:blank");
    model_.windows.insert(model_.windows.begin(), made);
    return printed(std::to_string(made.id));
  }
  if (kind == "current_page") return current_page(c.name);
  return answer(1, "", "unknown script\n");
}

// A script after matching. The kind selects the branch in Safari::run() and is also the key under
// which a scenario injects failures; open is set just for open scripts, which go to open_script()
// instead.
struct Recognised {
  std::string kind;
  Captures captures;
  std::optional<OpenForm> open;
  bool needs_argument = false;
};

std::optional<Recognised> recognise(std::string_view script) {
  const std::pair<const char*, std::string_view> fixed[] = {
      {"get_name", get_name},
      {"is_running", is_running},
      {"launch", launch},
      {"count_tabs", count_tabs},
      {"close", close_tab},
      {"navigate", navigate},
      {"javascript", javascript},
      {"show", show_tab},
      {"bounds", bounds},
      {"adopt", adopt},
      {"new_window", new_window},
      {"current_page", current_page_safari},
      {"current_page", current_page_chromium}};
  for (const auto& [kind, pattern] : fixed) {
    if (auto captured = match(script, pattern)) {
      // Scripts that start with "on run argv" read item 1, so they need an argument. Others ignore
      // one that is given.
      return Recognised{kind, *captured, std::nullopt, pattern.starts_with("on run argv")};
    }
  }
  if (auto opened = match_open(script))
    return Recognised{"open", opened->second, opened->first, true};
  return std::nullopt;
}

}  // namespace

SafariRun run_osascript(Scenario& scenario, const std::vector<std::string>& arguments) {
  // The shape is strict: "-e", the script, "--" and at most one argument, without the program's
  // name. The size is tested first, so the indexing that follows stays in range.
  if (arguments.size() < 3 || arguments.size() > 4 || arguments[0] != "-e" || arguments[2] != "--")
    return {answer(1, "", "usage: osascript -e SCRIPT -- [ARGUMENT]\n"), {}};
  std::optional<std::string> argument;
  if (arguments.size() == 4) argument = arguments[3];
  auto recognised = recognise(arguments[1]);
  if (!recognised) return {answer(1, "", "unknown script\n"), {}};
  if (recognised->needs_argument && !argument)
    return {execution_error("Can't get item 1 of {}. Invalid index. (-1719)"), {}};
  // An injected failure is returned before the model is touched: Safari is not started, no tab
  // changes and no effect is reported. It comes after the argument check, so a malformed run still
  // gets its own error.
  if (auto failure = scenario.safari.failures.find(recognised->kind);
      failure != scenario.safari.failures.end()) {
    const auto& injected = failure->second;
    return {answer(injected.status, injected.standard_output, injected.standard_error), {}};
  }
  Safari safari(scenario);
  auto outcome = recognised->open
                     ? safari.open_script(*recognised->open, recognised->captures, *argument)
                     : safari.run(recognised->kind, recognised->captures, argument);
  return {std::move(outcome), std::move(safari.effects), std::move(safari.in_page)};
}

void tick_launches(Scenario& scenario) {
  for (auto& app : scenario.apps) {
    // An app with no polls left that has not finished stays launching for good. With two polls
    // left, the first tick leaves one and the second marks it finished.
    if (app.finished_launching || app.launch_polls_left <= 0) continue;
    if (--app.launch_polls_left == 0) app.finished_launching = true;
  }
}

// --- The scenario section ---------------------------------------------------------

namespace {

// Builds a full sentence from a path and a rule, so the second text must read on from the first:
// "safari.windows[0].id" and "must be a text".
std::string problem_at(std::string_view at, std::string_view what) {
  return fmt::format("The scenario's {} {}.", at, what);
}

// Checks for an object as well as its keys, which lets callers look keys up right after it. An
// unknown key is an error, so a misspelt one does not pass unnoticed.
std::expected<void, std::string> only(const json& value, std::string_view at,
                                      std::initializer_list<std::string_view> keys) {
  if (!value.is_object()) return std::unexpected(problem_at(at, "must be an object"));
  for (const auto& [key, item] : value.items()) {
    if (std::ranges::find(keys, std::string_view(key)) == keys.end())
      return std::unexpected(problem_at(at, fmt::format("has an unknown key \"{}\"", key)));
  }
  return {};
}

std::expected<std::string, std::string> text_of(const json& value, std::string_view at) {
  if (!value.is_string()) return std::unexpected(problem_at(at, "must be a text"));
  return value.get<std::string>();
}

std::expected<bool, std::string> flag_of(const json& value, std::string_view at) {
  if (!value.is_boolean()) return std::unexpected(problem_at(at, "must be true or false"));
  return value.get<bool>();
}

std::expected<std::int64_t, std::string> whole_of(const json& value, std::string_view at,
                                                  std::int64_t low, std::int64_t high) {
  // Large unsigned values are compared as unsigned first, because they would turn negative when
  // read as a signed number. This needs a high bound of zero or more. A fraction such as 1.5, or
  // even 1.0, is refused.
  if (!value.is_number_integer() ||
      (value.is_number_unsigned() &&
       value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) ||
      value.get<std::int64_t>() < low || value.get<std::int64_t>() > high) {
    return std::unexpected(
        problem_at(at, fmt::format("must be a whole number from {} to {}", low, high)));
  }
  return value.get<std::int64_t>();
}

std::expected<std::string, std::string> ready_state_of(const json& value, std::string_view at) {
  auto read = text_of(value, at);
  if (!read) return read;
  if (*read != "loading" && *read != "interactive" && *read != "complete")
    return std::unexpected(problem_at(at, "must be \"loading\", \"interactive\" or \"complete\""));
  return read;
}

std::expected<SafariTab, std::string> tab_of(const json& value, const std::string& at) {
  if (auto keys = only(value, at, {"url", "title", "ready_state", "history", "playing"}); !keys)
    return std::unexpected(keys.error());
  SafariTab out;
  // A null URL means the same as none and leaves the tab's URL at its default.
  if (value.contains("url") && !value["url"].is_null()) {
    auto url = text_of(value["url"], at + ".url");
    if (!url) return std::unexpected(url.error());
    out.url = *url;
  }
  // The URL serves as title unless one is given, so this has to follow the URL and precede the
  // title. The scenario's pages are not consulted for a tab listed directly.
  out.title = out.url;
  if (value.contains("title")) {
    auto title = text_of(value["title"], at + ".title");
    if (!title) return std::unexpected(title.error());
    out.title = *title;
  }
  if (value.contains("ready_state")) {
    auto state = ready_state_of(value["ready_state"], at + ".ready_state");
    if (!state) return std::unexpected(state.error());
    out.ready_state = *state;
  }
  if (value.contains("history")) {
    if (!value["history"].is_array())
      return std::unexpected(problem_at(at + ".history", "must be a list"));
    // Listed from oldest to newest, since going back takes the last entry.
    for (std::size_t i = 0; i < value["history"].size(); ++i) {
      auto url = text_of(value["history"][i], fmt::format("{}.history[{}]", at, i));
      if (!url) return std::unexpected(url.error());
      out.history.push_back(*url);
    }
  }
  if (value.contains("playing")) {
    auto playing = flag_of(value["playing"], at + ".playing");
    if (!playing) return std::unexpected(playing.error());
    out.playing = *playing;
  }
  return out;
}

std::expected<SafariWindow, std::string> window_of(const json& value, const std::string& at) {
  if (auto keys = only(value, at, {"id", "tabs", "current_tab", "visible"}); !keys)
    return std::unexpected(keys.error());
  SafariWindow out;
  if (!value.contains("id")) return std::unexpected(problem_at(at, "has no \"id\""));
  auto id = whole_of(value["id"], at + ".id", 1, INT32_MAX);
  if (!id) return std::unexpected(id.error());
  out.id = *id;
  if (value.contains("tabs")) {
    if (!value["tabs"].is_array())
      return std::unexpected(problem_at(at + ".tabs", "must be a list"));
    for (std::size_t i = 0; i < value["tabs"].size(); ++i) {
      auto tab = tab_of(value["tabs"][i], fmt::format("{}.tabs[{}]", at, i));
      if (!tab) return std::unexpected(tab.error());
      out.tabs.push_back(std::move(*tab));
    }
  }
  // Catches an absent list as well as an empty one.
  if (out.tabs.empty())
    return std::unexpected(problem_at(at + ".tabs", "must hold at least one tab"));
  // Read after the tabs, whose number is the upper limit.
  if (value.contains("current_tab")) {
    auto current = whole_of(value["current_tab"], at + ".current_tab", 1,
                            static_cast<std::int64_t>(out.tabs.size()));
    if (!current) return std::unexpected(current.error());
    out.current_tab = static_cast<std::size_t>(*current);
  }
  if (value.contains("visible")) {
    auto visible = flag_of(value["visible"], at + ".visible");
    if (!visible) return std::unexpected(visible.error());
    out.visible = *visible;
  }
  return out;
}

// The title stays unset when it is not given, so that load() can fall back to the URL.
std::expected<SafariPage, std::string> page_of(const json& value, const std::string& at) {
  if (auto keys = only(value, at, {"title", "ready_state", "playing", "scripts"}); !keys)
    return std::unexpected(keys.error());
  SafariPage out;
  if (value.contains("scripts")) {
    const auto& scripts = value["scripts"];
    if (!scripts.is_array())
      return std::unexpected(problem_at(at + ".scripts", "must be a list of {holds, answers}"));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      const auto here = fmt::format("{}.scripts[{}]", at, i);
      const auto& row = scripts[i];
      // The shape is checked before the row is read. At least one answer is required, as
      // run_javascript() repeats the last one.
      if (!row.is_object() || !row.contains("holds") || !row["holds"].is_string() ||
          !row.contains("answers") || !row["answers"].is_array() || row["answers"].empty())
        return std::unexpected(problem_at(here, "must be {holds: text, answers: [text, ...]}"));
      if (auto keys = only(row, here, {"holds", "answers"}); !keys)
        return std::unexpected(keys.error());
      SafariPageScript known;
      known.holds = row["holds"].get<std::string>();
      for (const auto& said : row["answers"]) {
        if (!said.is_string())
          return std::unexpected(problem_at(here + ".answers", "must hold texts only"));
        known.answers.push_back(said.get<std::string>());
      }
      out.scripts.push_back(std::move(known));
    }
  }
  if (value.contains("title")) {
    auto title = text_of(value["title"], at + ".title");
    if (!title) return std::unexpected(title.error());
    out.title = *title;
  }
  if (value.contains("ready_state")) {
    auto state = ready_state_of(value["ready_state"], at + ".ready_state");
    if (!state) return std::unexpected(state.error());
    out.ready_state = *state;
  }
  if (value.contains("playing")) {
    auto playing = flag_of(value["playing"], at + ".playing");
    if (!playing) return std::unexpected(playing.error());
    out.playing = *playing;
  }
  return out;
}

// Only a port on this machine's loopback address: the scenario must not send
// page scripts anywhere else.
std::expected<std::string, std::string> page_server_of(const json& value) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  const auto refused = problem_at("safari.page_server", "must be \"http://127.0.0.1:PORT\"");
  if (!value.is_string()) return std::unexpected(refused);
  const auto text = value.get<std::string>();
  if (!text.starts_with(prefix)) return std::unexpected(refused);
  const std::string_view digits = std::string_view(text).substr(prefix.size());
  unsigned port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The port must be the whole rest of the text: "8080" passes, while "080", "8080/" and "70000"
  // do not. Refusing a leading zero also rules out port 0.
  if (digits.empty() || digits.front() == '0' || error != std::errc{} ||
      end != digits.data() + digits.size() || port > 65535)
    return std::unexpected(refused);
  return text;
}

// Keys left out keep the defaults of SafariScriptAnswer. The status is held to 0 to 255, the range
// of a process's exit status.
std::expected<SafariScriptAnswer, std::string> failure_of(const json& value,
                                                          const std::string& at) {
  if (auto keys = only(value, at, {"status", "stdout", "stderr"}); !keys)
    return std::unexpected(keys.error());
  SafariScriptAnswer out;
  if (value.contains("status")) {
    auto status = whole_of(value["status"], at + ".status", 0, 255);
    if (!status) return std::unexpected(status.error());
    out.status = static_cast<int>(*status);
  }
  // Both texts are read the same way, each key paired with the field it fills.
  for (auto [key, slot] :
       {std::pair{"stdout", &out.standard_output}, {"stderr", &out.standard_error}}) {
    if (!value.contains(key)) continue;
    auto read = text_of(value[key], fmt::format("{}.{}", at, key));
    if (!read) return std::unexpected(read.error());
    *slot = *read;
  }
  return out;
}

}  // namespace

// Stops at the first problem and returns its message, so a model comes back just when the whole
// section is valid. Keys left out keep the model's defaults.
std::expected<SafariModel, std::string> parse_safari_section(const nlohmann::json& value) {
  if (auto keys =
          only(value, "safari", {"windows", "pages", "launch_polls", "failures", "page_server"});
      !keys)
    return std::unexpected(keys.error());
  SafariModel out;
  if (value.contains("page_server")) {
    auto server = page_server_of(value["page_server"]);
    if (!server) return std::unexpected(server.error());
    out.page_server = *server;
  }
  if (value.contains("windows")) {
    const auto& windows = value["windows"];
    if (!windows.is_array()) return std::unexpected(problem_at("safari.windows", "must be a list"));
    for (std::size_t i = 0; i < windows.size(); ++i) {
      auto at = fmt::format("safari.windows[{}]", i);
      auto read = window_of(windows[i], at);
      if (!read) return std::unexpected(read.error());
      // Ids have to be unique because Safari::window() stops at the first match and could not
      // reach a second window with the same id.
      if (std::ranges::find(out.windows, read->id, &SafariWindow::id) != out.windows.end())
        return std::unexpected(problem_at(at + ".id", "repeats an earlier window's id"));
      out.windows.push_back(std::move(*read));
    }
  }
  if (value.contains("pages")) {
    if (!value["pages"].is_object())
      return std::unexpected(problem_at("safari.pages", "must map URLs to pages"));
    for (const auto& [url, page] : value["pages"].items()) {
      auto read = page_of(page, fmt::format("safari.pages[\"{}\"]", url));
      if (!read) return std::unexpected(read.error());
      out.pages[url] = *read;
    }
  }
  if (value.contains("launch_polls")) {
    auto polls = whole_of(value["launch_polls"], "safari.launch_polls", 0, 1000);
    if (!polls) return std::unexpected(polls.error());
    out.launch_polls = static_cast<int>(*polls);
  }
  if (value.contains("failures")) {
    if (!value["failures"].is_object())
      return std::unexpected(problem_at("safari.failures", "must map kinds of script to answers"));
    for (const auto& [kind, failure] : value["failures"].items()) {
      auto at = fmt::format("safari.failures[\"{}\"]", kind);
      // Kinds are checked against the known list, so a misspelt one is reported here instead of
      // never taking effect. The entries are turned into strings to compare the text, not the
      // pointers.
      if (std::ranges::find(safari_script_kinds, kind, [](const char* k) {
            return std::string(k);
          }) == std::end(safari_script_kinds)) {
        return std::unexpected(problem_at(at, "is not a kind of script"));
      }
      auto read = failure_of(failure, at);
      if (!read) return std::unexpected(read.error());
      out.failures[kind] = *read;
    }
  }
  return out;
}

}  // namespace olvy_os::platform::sim
