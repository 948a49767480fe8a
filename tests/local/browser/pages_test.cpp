/*
 * Checks the page, tab and media commands by what they answer, which scripts they run and what
 * they leave in the simulated Safari. SafariHost lays a test's changes over the default scenario,
 * grants Safari and empties the journal, so a test starts from a known state. A command goes
 * through call(), which reaches the dispatcher, and the handle that an open returns is passed to
 * later commands. Tests that count scripts partway through clear the journal first. Where the user
 * is meant to act, the scenario or a raw script is used instead, which leaves the tab registry
 * unaware of the change.
 */
#include "local/browser/pages.hpp"

#include <gtest/gtest.h>

#include "local/act/driving.hpp"
#include "local/browser/automation.hpp"
#include "local/browser/runner.hpp"
#include "local/consent/app_grants.hpp"
#include "local/consent/signature.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// The Safari commands through the dispatcher, on the simulated Mac's Safari,
// with Safari granted and a clock that moves only when slept on.
namespace olvy_os::local::browser {
namespace {

// The error text, or "<ok>" when there is none.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result ? std::string("<ok>") : result.error();
}

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;

platform::Scenario built_in(const json& changes = json::object()) {
  auto changed = platform::apply_to_scenario(platform::default_scenario(), changes);
  // The error is streamed only when the check fails, so error() is not called on a good result.
  // The check does not stop the test: after a rejected change the host is still built, from an
  // empty scenario.
  EXPECT_TRUE(changed.has_value()) << changed.error();
  return changed.value_or(platform::Scenario{});
}

class SafariHost {
 public:
  explicit SafariHost(const json& changes = json::object()) : host(built_in(changes), clock) {
    consent::CodesignVerifier verifier(host.machine.processes);
    auto granted = consent::grant_app(verifier, "com.apple.Safari", "Safari", clock.system_now());
    EXPECT_TRUE(granted.has_value()) << granted.error().message;
    // Drops whatever building the host and granting Safari recorded, so scripts() counts from the
    // test's first command.
    host.mac->journal().clear();
  }

  // A second apart, so the driving gate's three-per-second limit never
  // refuses; a command that sleeps moves the clock further itself.
  command::CommandResult call(const std::string& name, json args = json::object()) {
    clock.advance(1s);
    return host.call(name, std::move(args));
  }

  // For commands whose whole answer is one string, which includes those that answer JSON as text.
  // A failed command marks the test failed and yields "", so the caller's comparison fails as
  // well; an answer that is not a string would throw in get.
  std::string ok_text(const std::string& name, json args) {
    auto answer = call(name, std::move(args));
    EXPECT_TRUE(answer.has_value()) << name << ": " << answer.error();
    return answer ? answer->get<std::string>() : "";
  }

  // Opens in front unless told otherwise, and sends an empty owner rather than leaving the key
  // out. Returns the handle the other commands need, or "" after a failure that is already
  // reported.
  std::string open(const std::string& url, bool background = false, std::string owner = "") {
    auto answer =
        call("browser_open_page", {{"url", url}, {"background", background}, {"owner", owner}});
    EXPECT_TRUE(answer.has_value()) << url << ": " << answer.error();
    return answer ? (*answer)["handle"].get<std::string>() : "";
  }

  // The scripts run so far, first lines only, with their arguments.
  std::vector<std::pair<std::string, json>> scripts() const {
    std::vector<std::pair<std::string, json>> out;
    for (const auto& entry : host.mac->journal().entries_of_kind("osascript"))
      out.emplace_back(entry["script"].get<std::string>(), json::parse(entry["argument"].dump()));
    // A run recorded with a null argument keeps it as json null, which tells a script without
    // arguments from one given an empty string.
    return out;
  }

  // The parameter is a position in the scenario's window list, not Safari's window id: after the
  // first open, position 0 holds the window with id 2. A position past the end throws. The
  // scenario is held in a local so the tabs stay valid through the loop.
  std::vector<std::string> tab_urls(std::size_t window = 0) const {
    std::vector<std::string> urls;
    const auto scenario = host.mac->scenario();
    for (const auto& tab : scenario.safari.windows.at(window).tabs) urls.push_back(tab.url);
    return urls;
  }

  // Members are built in this order and destroyed in reverse. The host is constructed with the
  // clock, so the clock has to come first and outlive it.
  platform::ManualClock clock;
  UserFolders folders;
  TestHost host;
};

// Two lines of script, compared with starts_with, so the rest of the new-window script can change
// without touching the test.
const std::string new_window_first_line = "tell application \"Safari\"\nif not running then launch";

TEST(SafariOpenPage, OpensANewWindowThenAddsATabInTheBackground) {
  SafariHost safari;
  auto first =
      safari.call("browser_open_page", {{"url", "https://example.test/a"}, {"background", false}});
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_TRUE((*first)["handle"].get<std::string>().starts_with("tab-e3b0c442-")) << *first;
  EXPECT_EQ((*first)["result"], "Opened https://example.test/a — front and center");
  // Position 1 is the character right after the opening brace, so this holds only while handle is
  // the first key written.
  EXPECT_EQ(first->dump().find("\"handle\""), 1u);  // OpenResult's key order

  auto runs = safari.scripts();
  // With no window registered yet, an open takes three scripts: ask whether Safari runs, make a
  // window, then load the page into its first tab and bring it forward. The URL travels as an
  // argument, not inside the script text, so it needs no quoting for AppleScript.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].first, "return application \"Safari\" is running");
  EXPECT_TRUE(runs[1].first.starts_with(new_window_first_line)) << runs[1].first;
  EXPECT_TRUE(runs[1].second.is_null());
  EXPECT_EQ(
      runs[2].first,
      "on run argv\n tell application \"Safari\"\n set URL of tab 1 of window id 2 to (item 1 "
      "of argv)\n set visible of window id 2 to true\n set current tab of window id 2 to tab "
      "1 of window id 2\n activate\n end tell\nend run");
  EXPECT_EQ(runs[2].second, "https://example.test/a");
  EXPECT_EQ(safari.host.mac->scenario().frontmost_pid, 303);

  safari.host.mac->journal().clear();
  auto second =
      safari.call("browser_open_page", {{"url", "https://example.test/b"}, {"background", true}});
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ((*second)["result"], "Opened https://example.test/b in the background");
  EXPECT_NE((*second)["handle"], (*first)["handle"]);
  runs = safari.scripts();
  // The window is registered by now, so the running check and the window creation drop out. Its
  // tab count is read first, then the tab is added, with no activate and no change of current tab
  // in the script.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, "tell application \"Safari\" to return count of tabs of window id 2");
  EXPECT_EQ(
      runs[1].first,
      "on run argv\n tell application \"Safari\"\n make new tab at end of tabs of window id 2 "
      "with properties {URL:(item 1 of argv)}\n end tell\nend run");
  EXPECT_EQ(safari.tab_urls(),
            (std::vector<std::string>{"https://example.test/a", "https://example.test/b"}));
  // Tabs count from 1, so the first page is still the one showing; had the background open
  // switched tabs, this would be 2.
  EXPECT_EQ(safari.host.mac->scenario().safari.windows.front().current_tab, 1u);

  auto listed = safari.call("browser_list_tabs");
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_EQ(*listed, (nlohmann::ordered_json{
                         {{"handle", (*first)["handle"]}, {"url", "https://example.test/a"}},
                         {{"handle", (*second)["handle"]}, {"url", "https://example.test/b"}}}));
}

TEST(SafariOpenPage, ChecksTheUrlOnlyAfterTheGateAndPassesItOnAsGiven) {
  SafariHost safari;
  const std::string refused = "Only http(s) pages are opened — no custom schemes.";
  // Three foreign schemes, an https address with one slash missing, and an empty string. All get
  // the same sentence, and none gets as far as asking whether Safari runs.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/",
                          "https:/example.test", ""}) {
    auto answer = safari.call("browser_open_page", {{"url", url}, {"background", true}});
    EXPECT_EQ(error_of(answer), refused) << url;
  }
  EXPECT_TRUE(safari.scripts().empty());

  // The check tolerates an upper-case scheme and a leading space, but the script receives the text
  // unchanged, neither lowered nor trimmed.
  for (const char* url : {"HTTPS://Example.test/Up", " http://example.test/space"}) {
    safari.host.mac->journal().clear();
    safari.open(url, true);
    ASSERT_FALSE(safari.scripts().empty());
    EXPECT_EQ(safari.scripts().back().second, url);
  }

  local::act::panic_stop(safari.host.app);
  // The URL is a bad one on purpose. If it were checked before the gate, the answer would be the
  // http(s) sentence instead of the STOP one.
  auto stopped =
      safari.call("browser_open_page", {{"url", "file:///etc/passwd"}, {"background", true}});
  EXPECT_EQ(error_of(stopped),
            "The user hit STOP — no more actions run on this Mac until they resume from the "
            "driving indicator.");
}

TEST(SafariOpenPage, LaunchesSafariWaitsForItAndAdoptsItsBlankWindow) {
  // Safari is missing from the app list, so it is not running at first, and it has no windows. The
  // open therefore has to launch it before any window can be found.
  SafariHost safari({{"apps", json::array({{{"name", "Olvy OS"},
                                            {"bundle_id", "com.vezira.app"},
                                            {"pid", 302},
                                            {"path", "/Applications/Olvy OS.app"}}})},
                     {"safari", {{"windows", json::array()}, {"launch_polls", 3}}}});
  auto slept_before = safari.clock.slept();
  // The first open's page script fails, so the adopted window's seed tab stays.
  ASSERT_TRUE(safari.host.mac->apply(
      {{"safari", {{"launch_polls", 3}, {"failures", {{"open", {{"stderr", "no"}}}}}}}}));
  auto failed =
      safari.call("browser_open_page", {{"url", "https://example.test/a"}, {"background", false}});
  EXPECT_EQ(error_of(failed), "Safari scripting error: no");
  auto runs = safari.scripts();
  // Running check, launch, search for a window to adopt, page load. Only the last one fails, after
  // the window has been taken over, and its stderr "no" ends up behind the error's fixed prefix.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].first, "return application \"Safari\" is running");
  EXPECT_EQ(runs[1].first, "tell application \"Safari\" to launch");
  EXPECT_TRUE(runs[2].first.starts_with("tell application \"Safari\"\nrepeat with w in windows"));
  EXPECT_TRUE(
      runs[3].first.starts_with("on run argv\n tell application \"Safari\"\n set URL of tab 1"));
  // Three polls see it launching, the fourth finished: 3 × 100 ms, then 300 ms.
  EXPECT_EQ(safari.clock.slept() - slept_before, 600ms);
  auto launched = safari.host.mac->journal().entries_of_kind("launch");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0]["path"], "/Applications/Safari.app");

  auto seed = safari.call("browser_list_tabs");
  // The failed open still left the adopted window registered, with its blank tab listed under a
  // handle of its own.
  ASSERT_TRUE(seed.has_value() && seed->size() == 1u) << seed.value_or(nullptr);
  EXPECT_EQ((*seed)[0]["url"], "about:blank");

  // Safari answers again: the next open reuses the adopted window's seed tab.
  safari.host.mac->journal().clear();
  // This time the section names no failures, and window 1 has its single blank tab, which is the
  // state the next open should find.
  ASSERT_TRUE(safari.host.mac->apply(
      {{"safari",
        {{"windows",
          json::array({{{"id", 1}, {"tabs", json::array({{{"url", "about:blank"}}})}}})}}}}));
  auto handle = safari.open("https://example.test/a");
  // Safari's tab is the same one, but its registration is replaced: the page gets a new handle and
  // the blank tab's handle leaves the list, which is why one entry remains below.
  EXPECT_NE(handle, (*seed)[0]["handle"].get<std::string>());
  EXPECT_EQ(safari.tab_urls(), (std::vector<std::string>{"https://example.test/a"}));
  auto listed = safari.call("browser_list_tabs");
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed,
            (nlohmann::ordered_json{{{"handle", handle}, {"url", "https://example.test/a"}}}));
}

TEST(SafariTabs, ClosingTheFirstOfThreeMovesTheOthersDown) {
  SafariHost safari;
  // The three share one window and get tab indexes 1, 2 and 3 in the order they are opened.
  // Closing a must shift b to 1 and c to 2; a stale 3 for c would point past the window's last
  // tab.
  auto a = safari.open("https://example.test/a", true);
  auto b = safari.open("https://example.test/b", true);
  auto c = safari.open("https://example.test/c", true);
  EXPECT_EQ(safari.ok_text("browser_close_tab", {{"handle", a}}), "Closed.");
  EXPECT_EQ(safari.tab_urls(),
            (std::vector<std::string>{"https://example.test/b", "https://example.test/c"}));
  {
    auto& state = browser_state(safari.host.app);
    // The registry is read under its mutex, and the block ends before the next command so that the
    // lock is not held while the dispatcher runs.
    std::lock_guard lock(state.mutex);
    EXPECT_EQ(resolve(state, b).value().tab_index, 1);
    EXPECT_EQ(resolve(state, c).value().tab_index, 2);
    EXPECT_EQ(error_of(resolve(state, a)), tab_gone);
  }
  // Navigating c reaches Safari's second tab.
  EXPECT_EQ(safari.ok_text("browser_navigate", {{"handle", c}, {"url", "https://example.test/d"}}),
            "Navigating.");
  EXPECT_EQ(safari.tab_urls(),
            (std::vector<std::string>{"https://example.test/b", "https://example.test/d"}));
}

TEST(SafariTabs, ATabTheUserAddedMakesIndexedCommandsRefuse) {
  SafariHost safari;
  auto a = safari.open("https://example.test/a", true);
  auto b = safari.open("https://example.test/b", true);
  // The user opens a tab in the same window, behind the engine's back.
  platform::ProcessRequest user;
  // This is the same script text the open command uses for a new tab, with the URL after "--" as
  // its argument. Because it is run directly, Safari's window now has three tabs while the
  // registry knows of two.
  user.program = "osascript";
  user.arguments = {"-e",
                    "on run argv\n tell application \"Safari\"\n make new tab at end of tabs of "
                    "window id 2 with properties {URL:(item 1 of argv)}\n end tell\nend run",
                    "--", "https://elsewhere.test/"};
  ASSERT_EQ(safari.host.mac->processes().run_process(user)->exit_code, 0);
  safari.host.mac->journal().clear();

  // The extra tab sits last, so indexes 1 and 2 still name the right pages. The commands refuse
  // all the same: a count of 3 against two registered tabs means the indexes can no longer be
  // relied on.
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"browser_navigate", {{"handle", b}, {"url", "https://example.test/x"}}},
           {"browser_wait_for_load", {{"handle", a}}},
           {"browser_go_back", {{"handle", a}}},
           {"browser_show_tab", {{"handle", a}}},
           {"browser_close_tab", {{"handle", b}}}}) {
    EXPECT_EQ(error_of(safari.call(command, args)), tab_gone) << command;
  }
  // Only tab counts were read: nothing was loaded, shown or closed.
  for (const auto& [script, argument] : safari.scripts())
    EXPECT_TRUE(script.starts_with("tell application \"Safari\" to return count of tabs"))
        << script;
  EXPECT_EQ(safari.tab_urls(),
            (std::vector<std::string>{"https://example.test/a", "https://example.test/b",
                                      "https://elsewhere.test/"}));
}

TEST(SafariTabs, WaitForLoadAnswersTheLastStateAfterTwentySeconds) {
  SafariHost safari(
      json{{"safari",
            {{"pages",
              {{"https://slow.test/", {{"title", "Slow"}, {"ready_state", "loading"}}},
               {"https://fast.test/", {{"title", "Fast"}}}}}}}});
  auto slow = safari.open("https://slow.test/", true);
  auto fast = safari.open("https://fast.test/", true);
  auto before = safari.clock.slept();
  // Running out of time is not an error. The answer is the state last read, as JSON text, with
  // ready still "loading".
  EXPECT_EQ(safari.ok_text("browser_wait_for_load", {{"handle", slow}}),
            R"({"ready":"loading","title":"Slow","url":"https://slow.test/"})");
  EXPECT_GE(safari.clock.slept() - before, 20s);
  // The wait may run past twenty seconds by up to 400 ms, so the bounds are 20 s from below and
  // just over 20.4 s from above.
  EXPECT_LT(safari.clock.slept() - before, 20s + 400ms + 1ms);

  before = safari.clock.slept();
  EXPECT_EQ(safari.ok_text("browser_wait_for_load", {{"handle", fast}}),
            R"({"ready":"complete","title":"Fast","url":"https://fast.test/"})");
  // call() has advanced the clock by a second, yet slept() is unchanged, since it counts sleeping
  // alone. A page that is already complete is thus answered without a single wait.
  EXPECT_EQ(safari.clock.slept(), before);
}

TEST(SafariTabs, GoBackShowAndOwners) {
  SafariHost safari;
  auto mine = safari.open("https://example.test/a", true, "juno");
  EXPECT_EQ(
      safari.ok_text("browser_navigate", {{"handle", mine}, {"url", "https://example.test/b"}}),
      "Navigating.");
  auto back = json::parse(safari.ok_text("browser_go_back", {{"handle", mine}}));
  // The key "from" holds the page that was left, not the one arrived at.
  EXPECT_EQ(back["from"], "https://example.test/b");
  EXPECT_EQ(safari.tab_urls(), (std::vector<std::string>{"https://example.test/a"}));

  EXPECT_EQ(error_of(safari.call("browser_show_tab", {{"handle", mine}, {"owner", "iris"}})),
            "That tab belongs to a different companion — list your own tabs and try again.");
  // The tab was opened for juno. A matching owner passes, and an empty or null owner skips the
  // ownership check; only a different name is refused.
  for (const json& owner : {json("juno"), json(""), json(nullptr)}) {
    EXPECT_EQ(safari.ok_text("browser_show_tab", {{"handle", mine}, {"owner", owner}}),
              "It's on screen.");
  }
  EXPECT_EQ(safari.host.mac->scenario().frontmost_pid, 303);

  // Two owners, two windows; listing by owner.
  auto other = safari.open("https://example.test/c", true, "iris");
  auto listed = safari.call("browser_list_tabs", {{"owner", "iris"}});
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed,
            (nlohmann::ordered_json{{{"handle", other}, {"url", "https://example.test/c"}}}));
  // An empty owner lists the tabs of both owners, while "iris" above gets just her own.
  EXPECT_EQ(safari.call("browser_list_tabs", {{"owner", ""}})->size(), 2u);
  EXPECT_EQ(safari.host.mac->scenario().safari.windows.size(), 3u);  // the user's and two of ours
}

TEST(SafariTabs, AWindowTheUserClosedIsClearedByTheTabList) {
  SafariHost safari;
  auto mine = safari.open("https://example.test/a", true);
  platform::ProcessRequest user;
  user.program = "/usr/bin/osascript";
  // The window holds only this one tab, so closing it closes the window too.
  user.arguments = {"-e", "tell application \"Safari\" to close tab 1 of window id 2", "--"};
  ASSERT_EQ(safari.host.mac->processes().run_process(user)->exit_code, 0);
  auto listed = safari.call("browser_list_tabs");
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty()) << *listed;
  // The listing has to come first, because it is what clears the lost window. With nothing
  // registered any more, going back reports that no window is open rather than that the tab is
  // gone.
  EXPECT_EQ(error_of(safari.call("browser_go_back", {{"handle", mine}})),
            "No browser window is open yet — open a page first.");
}

TEST(SafariMedia, AnEmptyRegistryRunsNoScript) {
  SafariHost safari;
  auto answer = safari.call("browser_media_playing");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->dump(), R"({"playing":false,"owner":null,"handle":null,"title":null})");
  // The user's own Safari window is open here, but only registered tabs are candidates, so there
  // is nothing to ask Safari about.
  EXPECT_TRUE(safari.scripts().empty());
}

TEST(SafariMedia, NamesTheFirstRegisteredTabThatPlays) {
  SafariHost safari(json{
      {"safari", {{"pages", {{"https://tune.test/", {{"title", "Tune"}, {"playing", true}}}}}}}});
  safari.open("https://quiet.test/", true, "juno");
  // Registered second, after a page that plays nothing, so the search has to pass over the first
  // tab to find it.
  auto playing = safari.open("https://tune.test/", true, "juno");
  auto answer = safari.call("browser_media_playing");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer,
            (nlohmann::ordered_json{
                {"playing", true}, {"owner", "juno"}, {"handle", playing}, {"title", "Tune"}}));
}

TEST(SafariCurrentPage, ReadsTheFrontBrowserOrNamesTheAppInFront) {
  SafariHost safari;
  ASSERT_TRUE(safari.host.mac->running_applications().activate_application(301));
  EXPECT_EQ(error_of(safari.call("browser_current_page")),
            "The app in front is Finder — not a browser I can read a page from.");
  ASSERT_TRUE(safari.host.mac->running_applications().activate_application(303));
  auto page = safari.call("browser_current_page");
  ASSERT_TRUE(page.has_value()) << page.error();
  // No command opened this page: the front window is read whether or not its tab is registered.
  EXPECT_EQ(page->dump(),
            R"({"browser":"Safari","url":"https://example.com/","title":"Example Domain"})");

  // The tab is an empty object, so the front window exists but has no URL to report.
  ASSERT_TRUE(safari.host.mac->apply(
      {{"safari",
        {{"windows", json::array({{{"id", 4}, {"tabs", json::array({json::object()})}}})}}}}));
  EXPECT_EQ(error_of(safari.call("browser_current_page")), "Safari has no page open in front.");
}

TEST(SafariAutomation, TheProbePassesTheRunnersSentenceOn) {
  SafariHost safari;
  EXPECT_TRUE(ensure_automation(safari.host.app).has_value());
  EXPECT_TRUE(window_alive(safari.host.app, 1));
  // Window 1 is kept in the scenario, so the false answer for it below comes from the failing tab
  // count and not from a missing window. The probe fails through get_name, and its -1743 error is
  // turned into a sentence for the user.
  ASSERT_TRUE(safari.host.mac->apply(
      {{"safari",
        {{"windows",
          json::array({{{"id", 1}, {"tabs", json::array({{{"url", "https://example.com/"}}})}}})},
         {"failures",
          {{"get_name",
            {{"stderr",
              "execution error: Not authorized to send Apple events to Safari. (-1743)"}}},
           {"count_tabs", {{"stderr", "execution error: (-1743)"}}}}}}}}));
  EXPECT_EQ(error_of(ensure_automation(safari.host.app)),
            "The user told macOS not to let Olvy OS control Safari, so pages cannot be driven. "
            "Respect that; if they change their mind it is under System Settings ▸ Privacy & "
            "Security ▸ Automation — the one switch macOS keeps to itself.");
  EXPECT_FALSE(window_alive(safari.host.app, 1));
  EXPECT_FALSE(window_alive(safari.host.app, 99));
}

}  // namespace
}  // namespace olvy_os::local::browser
