/*
 * Drives a simulated Mac's Safari through osascript runs and checks what comes back as exit code,
 * standard output and standard error. Each test builds a machine from a JSON scenario, sends
 * AppleScript text through its process runner, then reads the journal, the running applications or
 * the scenario to see what changed. Page scripts travel as a separate argument; they are answered
 * from the scenario's tabs and pages, or posted to a local HTTP page server when the scenario
 * names one. One table test stays outside that path and feeds bad safari sections straight to the
 * parser.
 */
#include <gtest/gtest.h>

#include "fake_page_server.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "simulated_mac_helpers.hpp"

// Safari on the simulated Mac, reached as the host reaches it: `osascript`
// runs through the machine's process runner.
namespace olvy_os::platform {
namespace {

using nlohmann::json;
using olvy_os::testing::simulated_mac;

// Without an argument the run gets three arguments (-e, the script, --); with one, the value
// follows the -- as a fourth. If the runner itself fails, the expectation is recorded and a
// default outcome is returned, so the caller can go on comparing fields.
ProcessOutcome osascript(SimulatedMac& mac, const std::string& script,
                         std::optional<std::string> argument = std::nullopt) {
  ProcessRequest request;
  request.program = "/usr/bin/osascript";
  request.arguments = {"-e", script, "--"};
  if (argument) request.arguments.push_back(*argument);
  auto run = mac.processes().run_process(request);
  EXPECT_TRUE(run.has_value());
  return run.value_or(ProcessOutcome{});
}

// Ends in a space so that a window id can be appended directly: count_tabs + "1" asks about window
// 1.
const std::string count_tabs = "tell application \"Safari\" to return count of tabs of window id ";
// The answers are compared as whole strings, so the key order ready, title, url matters as much as
// the values.
const std::string load_state =
    "JSON.stringify({ ready: document.readyState, title: document.title, url: "
    "String(location.href) "
    "})";

// The page script is not spliced into the AppleScript but read from item 1 of argv, so its quotes
// and newlines need no escaping. Tabs are counted from 1, and the window is named by its id, not
// by its position.
std::string in_tab(int tab, int window) {
  return "on run argv\n tell application \"Safari\" to do JavaScript (item 1 of argv) in tab " +
         std::to_string(tab) + " of window id " + std::to_string(window) + "\nend run";
}

TEST(SimulatedSafari, TheBuiltInSafariShowsExampleDomain) {
  SimulatedMac mac(default_scenario());
  auto page = osascript(mac,
                        "tell application \"Safari\"\n set t to current tab of front window\n "
                        "return (URL of t) & linefeed & (name of t)\nend tell");
  EXPECT_EQ(page.exit_code, 0);
  EXPECT_EQ(page.standard_output, "https://example.com/\nExample Domain\n");
  EXPECT_EQ(osascript(mac, count_tabs + "1").standard_output, "1\n");
  EXPECT_EQ(osascript(mac, "tell application \"Safari\" to get name").standard_output, "Safari\n");
}

TEST(SimulatedSafari, RefusesAnyOtherScriptAndJournalsEveryRun) {
  SimulatedMac mac(default_scenario());
  // Starts the journal from nothing, so the entry count and the indexes below depend on this
  // test's runs alone.
  mac.journal().clear();
  // Three of these are near misses of scripts that do work: an id that is not a number, one
  // trailing space, and different letter case. They show that matching is exact.
  for (const std::string& script : std::vector<std::string>{
           "tell application \"Safari\" to quit", count_tabs + "x", count_tabs + "1 ",
           "tell application \"Safari\" to GET NAME", "do shell script \"rm -rf ~\""}) {
    auto run = osascript(mac, script);
    EXPECT_EQ(run.exit_code, 1) << script;
    EXPECT_EQ(run.standard_error, "unknown script\n") << script;
  }
  // A run that succeeds, so the journal is shown to hold answered and refused scripts alike.
  auto with_argument = osascript(mac, in_tab(1, 1), load_state);
  EXPECT_EQ(
      with_argument.standard_output,
      "{\"ready\":\"complete\",\"title\":\"Example Domain\",\"url\":\"https://example.com/\"}\n");
  auto entries = mac.journal().entries_of_kind("osascript");
  // Five refused scripts plus one page script make six. The check must be fatal, because the lines
  // below index up to entries[5].
  ASSERT_EQ(entries.size(), 6u);
  // Compared as dumped text in an ordered_json, so the order of the keys is checked too. The seq
  // is copied from the entry itself, which leaves its value open, and a run without an argument
  // must be journaled with an explicit null.
  const nlohmann::ordered_json first{{"seq", entries[0]["seq"]},
                                     {"kind", "osascript"},
                                     {"script", "tell application \"Safari\" to quit"},
                                     {"argument", nullptr}};
  EXPECT_EQ(entries[0].dump(), first.dump());
  EXPECT_EQ(entries[5]["argument"], load_state);
}

TEST(SimulatedSafari, LaunchesAnInstalledSafariThatFinishesAfterItsPolls) {
  // Safari is installed but no application runs. In these brace lists nlohmann makes an object
  // when each element is a pair that starts with a string, and an array otherwise, which is why an
  // extra pair of braces appears around a lone list element.
  auto mac = simulated_mac({{"apps", json::array()},
                            {"installed",
                             {{{"path", "/Applications/Safari.app"},
                               {"bundle_id", "com.apple.Safari"},
                               {"signature", "apple"}}}},
                            {"safari", {{"launch_polls", 2}}}});
  EXPECT_EQ(osascript(*mac, "return application \"Safari\" is running").standard_output, "false\n");
  EXPECT_TRUE(mac->running_applications().running_applications().empty());
  EXPECT_EQ(osascript(*mac, "tell application \"Safari\" to launch").exit_code, 0);
  auto launched = mac->journal().entries_of_kind("launch");
  // The journal must hold exactly one launch before its path is read at index 0.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0]["path"], "/Applications/Safari.app");
  std::vector<bool> finished;
  // Reading the list is what moves the launch forward. With launch_polls at 2, reads one and two
  // report false, and reads three and four report true; an additional read between the launch and
  // this loop would shift the sequence.
  for (int i = 0; i < 4; ++i)
    finished.push_back(mac->running_applications().running_applications().at(0).finished_launching);
  EXPECT_EQ(finished, (std::vector<bool>{false, false, true, true}));
  // Its one window shows a blank tab, which the adopt script takes.
  auto adopted =
      osascript(*mac,
                "tell application \"Safari\"\nrepeat with w in windows\nif (count of tabs "
                "of w) is 1 then\nset u to URL of tab 1 of w\nif u is missing value or u "
                "is \"about:blank\" or u starts with \"favorites://\" then\nset adoptId "
                "to id of w\nset URL of tab 1 of window id adoptId to \"about:blank\"\nset "
                "visible of window id adoptId to true\nreturn adoptId\nend if\nend "
                "if\nend repeat\nreturn \"\"\nend tell");
  // The script returns the id of the window it adopted, printed as text with a newline. Falling
  // through the loop would have returned the script's empty text instead.
  EXPECT_EQ(adopted.standard_output, "1\n");
  EXPECT_EQ(mac->scenario().safari.windows.at(0).tabs.at(0).url, "about:blank");
}

TEST(SimulatedSafari, PageScriptsReadTheTabAndGoBack) {
  // Window 5 has one tab, still loading b.test and playing, with a.test behind it in its history.
  // The pages entry supplies the title that a.test has once the tab goes back to it.
  auto mac = simulated_mac(
      {{"apps", {{{"pid", 7}, {"name", "Safari"}, {"bundle_id", "com.apple.Safari"}}}},
       {"safari",
        {{"windows",
          {{{"id", 5},
            {"tabs",
             {{{"url", "https://b.test/"},
               {"title", "B"},
               {"ready_state", "loading"},
               {"history", {"https://a.test/"}},
               {"playing", true}}}}}}},
         {"pages", {{"https://a.test/", {{"title", "A"}}}}}}}});
  const std::string media =
      "(function(){try{var media=document.querySelectorAll('video, audio');for(var i=0;i<media."
      "length;i++){var m=media[i];if(!m.paused&&!m.ended&&!m.muted&&m.volume>0&&m.readyState>2){"
      "return JSON.stringify({playing:true,title:String(document.title||'').slice(0,120)});}}"
      "return '{\"playing\":false}';}catch(e){return '{\"playing\":false}';}})()";
  // The playing flag and the title come from the scenario's tab, although that tab is still
  // loading.
  EXPECT_EQ(osascript(*mac, in_tab(1, 5), media).standard_output,
            "{\"playing\":true,\"title\":\"B\"}\n");
  EXPECT_EQ(osascript(*mac, in_tab(1, 5), load_state).standard_output,
            "{\"ready\":\"loading\",\"title\":\"B\",\"url\":\"https://b.test/\"}\n");
  // With no page server in the scenario, a page script outside the known ones is refused. The
  // page-backed test below runs this same script successfully.
  EXPECT_EQ(osascript(*mac, in_tab(1, 5), "document.title").exit_code, 1);
  // The window exists but has a single tab, so tab 2 cannot be found. The next check asks for a
  // window that does not exist; both report -1728.
  auto missing = osascript(*mac, in_tab(2, 5), load_state);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.standard_error.find("-1728"), std::string::npos) << missing.standard_error;
  EXPECT_EQ(osascript(*mac, in_tab(1, 6), load_state).standard_error,
            "execution error: Safari got an error: Can't get window id 6. (-1728)\n");
  const std::string go_back =
      "(function () {\n  var from = String(location.href);\n  history.back();\n  return "
      "JSON.stringify({\n    ok: true,\n    from: from,\n    note: 'going back — wait_for_page, "
      "then read_web_page (element refs reset on navigation)'\n  });\n})()";
  auto back = osascript(*mac, in_tab(1, 5), go_back);
  // Fatal, because parsing the output of a failed run as JSON would throw and hide the error text.
  ASSERT_EQ(back.exit_code, 0) << back.standard_error;
  EXPECT_EQ(json::parse(back.standard_output)["from"], "https://b.test/");
  // Going back changed the tab itself: the address comes from its history, the title from pages,
  // and the state is complete where it was loading. The playing flag did not follow from b.test,
  // as the next check shows.
  EXPECT_EQ(osascript(*mac, in_tab(1, 5), load_state).standard_output,
            "{\"ready\":\"complete\",\"title\":\"A\",\"url\":\"https://a.test/\"}\n");
  EXPECT_EQ(osascript(*mac, in_tab(1, 5), media).standard_output, "{\"playing\":false}\n");
}

TEST(SimulatedSafari, InjectedFailuresAnswerInsteadAndChangeNothing) {
  SimulatedMac mac(default_scenario());
  // Replaces the default machine's Safari with one window and registers a failure under the script
  // kind "close", which the next script matches.
  ASSERT_TRUE(
      mac.apply({{"safari",
                  {{"windows", {{{"id", 1}, {"tabs", {{{"url", "https://a.test/"}}}}}}},
                   {"failures", {{"close", {{"status", 2}, {"stderr", "nope (-1743)"}}}}}}}}));
  auto closed = osascript(mac, "tell application \"Safari\" to close tab 1 of window id 1");
  EXPECT_EQ(closed.exit_code, 2);
  // The injected text comes back exactly as given, with no newline added, unlike the simulator's
  // own error messages above.
  EXPECT_EQ(closed.standard_error, "nope (-1743)");
  // The window is still there, so the injected failure took the place of the close.
  EXPECT_EQ(mac.scenario().safari.windows.size(), 1u);
}

TEST(SimulatedSafari, TheSectionNamesItsFirstProblem) {
  // Pairs a safari section with the complete sentence the parser must return for it.
  struct Case {
    json safari;
    const char* sentence;
  };
  const char* page_server_only =
      "The scenario's safari.page_server must be \"http://127.0.0.1:PORT\".";
  // Paths in the sentences count from 0, while current_tab counts from 1: the second window is
  // windows[1], yet a window with one tab allows only "from 1 to 1". Ports 0 and 65536 sit just
  // outside the range 1 to 65535. The other page_server rows each change one part of the address:
  // host, path, scheme or JSON type.
  const Case cases[] = {
      {{{"tabs", json::array()}}, "The scenario's safari has an unknown key \"tabs\"."},
      {{{"windows", {{{"tabs", {json::object()}}}}}},
       "The scenario's safari.windows[0] has no \"id\"."},
      {{{"windows", {{{"id", 1}, {"tabs", json::array()}}}}},
       "The scenario's safari.windows[0].tabs must hold at least one tab."},
      {{{"windows",
         {{{"id", 1}, {"tabs", {json::object()}}}, {{"id", 1}, {"tabs", {json::object()}}}}}},
       "The scenario's safari.windows[1].id repeats an earlier window's id."},
      {{{"windows", {{{"id", 1}, {"tabs", {{{"ready_state", "done"}}}}}}}},
       "The scenario's safari.windows[0].tabs[0].ready_state must be \"loading\", \"interactive\" "
       "or \"complete\"."},
      {{{"windows", {{{"id", 1}, {"current_tab", 2}, {"tabs", {json::object()}}}}}},
       "The scenario's safari.windows[0].current_tab must be a whole number from 1 to 1."},
      {{{"failures", {{"quit", json::object()}}}},
       "The scenario's safari.failures[\"quit\"] is not a kind of script."},
      {{{"pages", {{"https://a.test/", {{"playing", "yes"}}}}}},
       "The scenario's safari.pages[\"https://a.test/\"].playing must be true or false."},
      {{{"pages",
         {{"https://a.test/", {{"scripts", {{{"holds", "x"}, {"answers", json::array()}}}}}}}}},
       "The scenario's safari.pages[\"https://a.test/\"].scripts[0] must be {holds: text, "
       "answers: [text, ...]}."},
      {{{"pages", {{"https://a.test/", {{"scripts", {{{"holds", "x"}, {"answers", {1}}}}}}}}}},
       "The scenario's safari.pages[\"https://a.test/\"].scripts[0].answers must hold texts "
       "only."},
      {{{"page_server", "http://localhost:8420"}}, page_server_only},
      {{{"page_server", "http://10.0.0.2:8420"}}, page_server_only},
      {{{"page_server", "http://127.0.0.1:8420/run"}}, page_server_only},
      {{{"page_server", "http://127.0.0.1:0"}}, page_server_only},
      {{{"page_server", "http://127.0.0.1:65536"}}, page_server_only},
      {{{"page_server", "https://127.0.0.1:8420"}}, page_server_only},
      {{{"page_server", 8420}}, page_server_only},
  };
  for (const auto& [safari, sentence] : cases) {
    // Wraps the section in a scenario that has no other keys. The dumped section is printed on a
    // failure because the cases carry no label.
    auto parsed = parse_scenario({{"safari", safari}});
    ASSERT_FALSE(parsed.has_value()) << safari.dump();
    EXPECT_EQ(parsed.error(), sentence) << safari.dump();
  }
}

// A scenario whose tabs are answered by the server at the given address. The canned answer for
// a.test is there to be passed over: the tests expect what the server said, never "canned".
json page_backed(const std::string& server) {
  return {{"apps", {{{"pid", 7}, {"name", "Safari"}, {"bundle_id", "com.apple.Safari"}}}},
          {"safari",
           {{"page_server", server},
            {"windows",
             {{{"id", 5}, {"tabs", {{{"url", "https://a.test/"}}, {{"url", "https://b.test/"}}}}}}},
            {"pages",
             {{"https://a.test/", {{"scripts", {{{"holds", ""}, {"answers", {"canned"}}}}}}}}}}}};
}

TEST(SimulatedSafari, PageBackedTabsRunEveryScriptInAPageOfTheirOwn) {
  // Declared before the server because the server's callback refers to it, and filled only once
  // the server's address is known. No post arrives before the first page script runs, so the
  // pointer is set by then. The server is also destroyed first.
  std::unique_ptr<SimulatedMac> mac;
  // The answer reads the machine: a post made under the machine's lock would
  // never be answered.
  testing::FakePageServer server({}, [&mac](const std::string&) {
    // Answers with the number of windows as text, so with one window the printed result is "1"
    // whatever the script says.
    return json{{"value", std::to_string(mac->scenario().safari.windows.size())}}.dump();
  });
  mac = simulated_mac(page_backed(server.address()));
  const std::string navigate =
      "on run argv\n tell application \"Safari\" to set URL of tab 1 of window id 5 to (item 1 of "
      "argv)\nend run";
  // An empty navigate_first means the tab stays where it is. The posted value is the body the
  // server must receive for this step.
  struct Step {
    int tab;
    std::string script;
    std::string navigate_first;
    json posted;
  };
  // Tabs 1 and 2 post as pages 1 and 2. The last step sends tab 1 to c.test first and still
  // expects page 1, so the page number stays with the tab while the address follows it.
  const Step steps[] = {
      {1, load_state, "", {{"page", 1}, {"url", "https://a.test/"}, {"script", load_state}}},
      {2,
       "document.title",
       "",
       {{"page", 2}, {"url", "https://b.test/"}, {"script", "document.title"}}},
      {1,
       "1 + 1",
       "https://c.test/",
       {{"page", 1}, {"url", "https://c.test/"}, {"script", "1 + 1"}}},
  };
  for (const auto& step : steps) {
    if (!step.navigate_first.empty()) {
      ASSERT_EQ(osascript(*mac, navigate, step.navigate_first).exit_code, 0);
    }
    auto run = osascript(*mac, in_tab(step.tab, 5), step.script);
    EXPECT_EQ(run.exit_code, 0) << run.standard_error;
    EXPECT_EQ(run.standard_output, "1\n") << step.script;
    // Guards the call to back(), which is undefined on an empty list.
    ASSERT_FALSE(server.bodies().empty());
    // Both sides are compared as JSON values, so the order of keys in the posted body does not
    // matter.
    EXPECT_EQ(json::parse(server.bodies().back()), step.posted) << step.script;
  }
  // Three page scripts and one navigation.
  EXPECT_EQ(mac->journal().entries_of_kind("osascript").size(), 4u);
  // Window 5 has two tabs, so tab 3 fails before anything is posted. The count of three bodies
  // also shows that the navigation posted nothing.
  EXPECT_EQ(osascript(*mac, in_tab(3, 5), "1").exit_code, 1);
  EXPECT_EQ(server.bodies().size(), 3u);
}

TEST(SimulatedSafari, ThePageServersAnswerIsWhatOsascriptPrints) {
  // The first two fields are what the server sends; the last three are what osascript must then
  // report.
  struct Case {
    int status;
    std::string body;
    int exit_code;
    std::string out;
    std::string err;
  };
  const std::string unanswered = "execution error: The page server did not answer: ";
  // A text value is unwrapped and printed with a newline, while a null value prints nothing, not
  // even the newline. A page error is passed on without the "did not answer" prefix. Status 500
  // counts as unanswered even though its body is well formed.
  const Case cases[] = {
      {200, R"({"value":"{\"ok\":true}"})", 0, "{\"ok\":true}\n", ""},
      {200, R"({"value":null})", 0, "", ""},
      {200, R"({"error":"Safari got an error: no page"})", 1, "",
       "execution error: Safari got an error: no page\n"},
      {200, "not json", 1, "", unanswered + "the answer is not a JSON object\n"},
      {200, R"({"value":3})", 1, "", unanswered + "the answer has no value\n"},
      {500, R"({"value":"x"})", 1, "", unanswered + "HTTP status 500\n"},
  };
  for (const auto& c : cases) {
    // Each case gets its own server and machine, so no answer or page carries over to the next.
    testing::FakePageServer server({{c.status, c.body}});
    auto mac = simulated_mac(page_backed(server.address()));
    auto run = osascript(*mac, in_tab(1, 5), "document.title");
    EXPECT_EQ(run.exit_code, c.exit_code) << c.body;
    EXPECT_EQ(run.standard_output, c.out) << c.body;
    EXPECT_EQ(run.standard_error, c.err) << c.body;
  }
  // Holds the address of a server that is destroyed at the end of the block below, so the later
  // post finds nobody there.
  std::string gone;
  {
    testing::FakePageServer server({{200, "{}"}});
    gone = server.address();
  }
  auto mac = simulated_mac(page_backed(gone));
  auto run = osascript(*mac, in_tab(1, 5), "document.title");
  EXPECT_EQ(run.exit_code, 1);
  // Only the prefix is compared, since the rest describes the failed connection.
  EXPECT_TRUE(run.standard_error.starts_with(unanswered)) << run.standard_error;
}

}  // namespace
}  // namespace olvy_os::platform
