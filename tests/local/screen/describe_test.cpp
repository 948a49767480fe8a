/*
 * Checks the commands that read application trees: describing the screen, finding an element and
 * listing apps. Each test builds a JSON machine from base() and add(), turns it into a host with
 * host_for() and compares the answer field by field or as text. Window positions decide which
 * monitor an app belongs to, and tree sizes decide whether the element budget cuts a snapshot
 * short. One test bypasses the dispatcher to compare the text writer with the JSON value of the
 * same view.
 */
#include "local/screen/describe.hpp"

#include <gtest/gtest.h>

#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// The reading commands through the dispatcher, on the simulated Mac.
namespace olvy_os::local::screen {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

constexpr std::string_view three_apps_note =
    "1 display read, front-to-back per monitor. Olvy OS's own window is never included.";

// An application tree of `nodes` elements: the root and its texts.
json tree_of(int nodes) {
  // The loop starts at 1 because the root counts as a node: tree_of(5) is the root and four texts.
  // The texts are numbered, so no two siblings hold the same value.
  json children = json::array();
  for (int i = 1; i < nodes; ++i) {
    children.push_back({{"AXRole", "AXStaticText"}, {"AXValue", "line " + std::to_string(i)}});
  }
  return {{"AXRole", "AXApplication"}, {"AXChildren", children}};
}

// Size, height on screen and layer are fixed, so x alone places a window. With displays 1440 wide,
// x = 10 falls on the first and x = 1500 on a second one that starts at 1440.
json window(int pid, double x) {
  return {{"pid", pid}, {"layer", 0}, {"bounds", {{"x", x}, {"y", 100}, {"w", 400}, {"h", 300}}}};
}

// Without a bundle id the key is left out altogether rather than set to null.
json app(int pid, const std::string& name, std::optional<std::string> bundle_id) {
  json out{{"pid", pid}, {"name", name}};
  if (bundle_id) out["bundle_id"] = *bundle_id;
  return out;
}

json display(int id, double x) {
  return {{"id", id}, {"bounds", {{"x", x}, {"y", 0}, {"w", 1440}, {"h", 900}}}, {"main", id == 1}};
}

// Olvy OS itself, with a window of its own that is never read.
json base(json displays) {
  return {{"displays", std::move(displays)},
          {"apps", {app(700, "Olvy OS", "com.vezira.app")}},
          {"windows", {window(700, 1000)}},
          {"permissions", {{"accessibility", true}}},
          {"ax", {{"700", tree_of(3)}}}};
}

// Extends doc in place and keeps its three sections in step: the app entry, its windows and its
// tree, the last keyed by the pid as text. An empty window_xs gives an app that runs but has no
// window.
void add(json& doc, int pid, const std::string& name, std::optional<std::string> bundle_id,
         std::vector<double> window_xs, json tree) {
  doc["apps"].push_back(app(pid, name, std::move(bundle_id)));
  for (double x : window_xs) doc["windows"].push_back(window(pid, x));
  doc["ax"][std::to_string(pid)] = std::move(tree);
}

// The host is built directly in the caller's variable, since returning a temporary this way makes
// no copy or move.
TestHost host_for(const json& doc) {
  auto parsed = olvy_os::platform::parse_scenario(doc);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return TestHost(parsed.value_or(olvy_os::platform::Scenario{}));
}

// Three trees of 300 make 900 elements, more than the default budget of 500, so an unqualified
// read has to cut them short.
json three_apps() {
  json doc = base({display(1, 0)});
  add(doc, 801, "Alpha", "com.example.alpha", {10}, tree_of(300));
  add(doc, 802, "Beta", "com.example.beta", {20}, tree_of(300));
  add(doc, 803, "Gamma", "com.example.gamma", {30}, tree_of(300));
  return doc;
}

TEST(ElementBudget, DefaultsAndBounds) {
  // No request means 500, 0 is raised to 1 and 5000 is lowered to 2000. In a failure message the
  // missing request prints as the largest 64-bit number, because -1 is converted to unsigned.
  const std::pair<std::optional<std::uint64_t>, std::size_t> cases[] = {
      {std::nullopt, 500}, {0, 1}, {1, 1}, {2'000, 2'000}, {5'000, 2'000}};
  for (const auto& [requested, budget] : cases) {
    EXPECT_EQ(element_budget(requested), budget) << requested.value_or(-1);
  }
}

TEST(DescribeScreen, LogsWhyAReadFailed) {
  olvy_os::testing::UserFolders folders;
  TestHost host = host_for(three_apps());
  auto named = host.call("local_describe_screen", {{"app", "Nowhere"}});
  ASSERT_FALSE(named.has_value());
  std::vector<std::string> warned;
  // The entire list of warnings is compared below, so a second warning from this component would
  // fail the test as well as a missing one.
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::local::screen][WARN]") != std::string::npos) {
      warned.push_back(olvy_os::testing::log_message(line));
    }
  }
  EXPECT_EQ(warned, std::vector<std::string>{
                        "[machine] screen describe failed: No running app matches \"Nowhere\"."});
}

TEST(DescribeScreen, SharesTheBudgetAmongTheReadableApps) {
  TestHost host = host_for(three_apps());
  auto view = host.call("local_describe_screen");
  ASSERT_TRUE(view.has_value()) << view.error();
  EXPECT_EQ((*view)["note"], three_apps_note);
  ASSERT_EQ((*view)["displays"].size(), 1u);
  const auto& apps = (*view)["displays"][0]["apps"];
  ASSERT_EQ(apps.size(), 3u);  // the program itself is left out
  for (const auto& a : apps) {
    ASSERT_TRUE(a.contains("snapshot")) << a.dump();
    // The default 500 split three ways is 166 each, with the remaining 2 not handed out. Every
    // tree has 300 elements, so each snapshot stops at its share and says so.
    EXPECT_EQ(a["snapshot"]["node_count"], 166) << a["name"];
    EXPECT_EQ(a["snapshot"]["truncation_reason"], "max_nodes") << a["name"];
    EXPECT_FALSE(a.contains("note")) << a["name"];
  }
}

// element_budget turns 0 into 1, and a single element cannot give three apps one each. The apps
// must still be listed, with a note in place of the snapshot.
TEST(DescribeScreen, AZeroBudgetExpandsNoAppInTheMonitorPass) {
  TestHost host = host_for(three_apps());
  auto view = host.call("local_describe_screen", {{"maxElements", 0}});
  ASSERT_TRUE(view.has_value()) << view.error();
  for (const auto& a : (*view)["displays"][0]["apps"]) {
    EXPECT_FALSE(a.contains("snapshot")) << a.dump();
    EXPECT_EQ(a["note"],
              "Visible here but not expanded (element budget spent) — name this app to read it in "
              "full.");
  }
}

TEST(DescribeScreen, AnAppOnTwoMonitorsIsExpandedUnderTheFirst) {
  json doc = base({display(1, 0), display(2, 1440)});
  // One process has a window on each display, at 10 and at 1500. Its tree must appear once, and
  // the second entry points back to the first.
  add(doc, 801, "Alpha", "com.example.alpha", {10, 1500}, tree_of(5));
  TestHost host = host_for(doc);
  auto view = host.call("local_describe_screen");
  ASSERT_TRUE(view.has_value()) << view.error();
  ASSERT_EQ((*view)["displays"].size(), 2u);
  const auto& first = (*view)["displays"][0]["apps"];
  const auto& second = (*view)["displays"][1]["apps"];
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(first[0].contains("snapshot"));
  EXPECT_FALSE(second[0].contains("snapshot"));
  EXPECT_EQ(second[0]["note"], "Also visible on this monitor — its tree is shown under monitor 1.");
  EXPECT_EQ((*view)["note"],
            "2 displays read, front-to-back per monitor. Olvy OS's own window is never included.");
}

TEST(DescribeScreen, NamedAppsAndTheScreenGate) {
  json doc = base({display(1, 0)});
  add(doc, 801, "Alpha", "com.example.alpha", {10}, tree_of(5));
  add(doc, 802, "Hidden", "com.example.hidden", {}, tree_of(5));
  add(doc, 803, "Terminal", "com.apple.Terminal", {30}, tree_of(5));
  TestHost host = host_for(doc);

  // The padded name still matches, and monitor 2 does not exist on this machine: the call succeeds
  // because naming an app sets the monitor argument aside, which the note reports.
  auto hidden = host.call("local_describe_screen", {{"app", " Hidden "}, {"monitor", "2"}});
  ASSERT_TRUE(hidden.has_value()) << hidden.error();
  // Hidden has no window, so no monitor can be given: the entry uses number 0, which no real
  // monitor has here since they count from 1, and carries no bounds.
  const auto& entry = (*hidden)["displays"][0];
  EXPECT_EQ(entry["monitor"], 0);
  EXPECT_EQ(entry["label"], "monitor unknown");
  EXPECT_FALSE(entry.contains("bounds"));
  EXPECT_EQ(entry["apps"][0]["snapshot"]["node_count"], 5);
  EXPECT_EQ((*hidden)["note"],
            "An app was named, so the monitor argument was ignored — the answer says which monitor "
            "the app is on.");

  // The match ignores case. With no monitor argument to set aside, the note is null.
  auto shown = host.call("local_describe_screen", {{"app", "alpha"}});
  ASSERT_TRUE(shown.has_value()) << shown.error();
  EXPECT_EQ((*shown)["displays"][0]["monitor"], 1);
  EXPECT_TRUE((*shown)["displays"][0].contains("bounds"));
  EXPECT_TRUE((*shown)["note"].is_null());

  // Three different refusals: an app that is off limits, the program itself, and a name that
  // matches nothing. Each has its own wording, so the caller can tell them apart.
  const std::pair<std::string, std::string> refused[] = {
      {"Terminal",
       "Terminal is off limits — terminals, System Settings, Keychain Access and password "
       "managers are never readable, whatever the request."},
      {"Olvy OS",
       "Olvy OS's own window is never read, and no other app window is visible on screen right "
       "now. Open or name the app you want me to look at."},
      {"Nothing Like It", "No running app matches \"Nothing Like It\"."},
  };
  for (const auto& [name, error] : refused) {
    auto named = host.call("local_describe_screen", {{"app", name}});
    ASSERT_FALSE(named.has_value()) << name;
    EXPECT_EQ(named.error(), error);
  }

  auto pass = host.call("local_describe_screen");
  ASSERT_TRUE(pass.has_value()) << pass.error();
  // Without this flag the loop would pass if Terminal were missing from the list; it has to be
  // listed and marked, not silently dropped.
  bool saw_terminal = false;
  for (const auto& a : (*pass)["displays"][0]["apps"]) {
    if (a["name"] != "Terminal") continue;
    saw_terminal = true;
    EXPECT_EQ(a["note"], "Never readable — Terminal is off limits.");
    EXPECT_FALSE(a.contains("snapshot"));
  }
  EXPECT_TRUE(saw_terminal);
}

// The answer is written as text straight from the view; it must be the
// bridge's dump of the view's JSON value, byte for byte, whichever keys the
// view leaves out.
TEST(DescribeScreen, WritesTheTextOfItsJsonValue) {
  json two = base({display(1, 0), display(2, 1440)});
  // The byte 0xff is not valid UTF-8. The dump below replaces it, where the library's default
  // handler would throw, and the text writer has to produce the same replacement.
  add(two, 801, "Alpha \xff", "com.example.alpha", {10, 1500}, tree_of(5));
  add(two, 803, "Terminal", "com.apple.Terminal", {30}, tree_of(5));
  struct Case {
    const char* name;
    json doc;
    std::optional<std::string> app;
    std::optional<std::uint64_t> budget;
  };
  const Case cases[] = {
      {"three apps", three_apps(), std::nullopt, std::nullopt},
      {"nothing expanded", three_apps(), std::nullopt, 0},
      {"two monitors, a refused app", two, std::nullopt, std::nullopt},
      {"one named app", two, "alpha", std::nullopt},
  };
  for (const auto& c : cases) {
    TestHost host = host_for(c.doc);
    // Called directly because the test needs the view itself, to feed the same object to both
    // writers.
    auto view = describe_screen_blocking(host.app, c.app, c.budget, std::nullopt);
    ASSERT_TRUE(view.has_value()) << c.name << ": " << view.error();
    std::string text;
    append_json(text, *view);
    // An indent of -1 gives one line without extra spaces, and ordered_json keeps keys in
    // insertion order, whereas plain json would sort them.
    EXPECT_EQ(text, nlohmann::ordered_json(*view).dump(
                        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
        << c.name;
  }
}

TEST(FindOnScreen, MatchesJoinedFieldsAndNeverASecureValue) {
  json doc = base({display(1, 0)});
  add(doc, 801, "Editor", "com.example.editor", {10},
      {{"AXRole", "AXApplication"},
       {"AXChildren",
        {{{"AXRole", "AXButton"}, {"AXTitle", "Save"}, {"actions", {"AXPress"}}},
         {{"AXRole", "AXTextField"},
          {"AXSubrole", "AXSecureTextField"},
          {"AXDescription", "Password"},
          {"AXValue", "hunter2"}}}}});
  TestHost host = host_for(doc);

  auto blank = host.call("local_find_on_screen", {{"query", "   "}});
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error(), "No search text provided.");

  // The query spans two fields, the title Save and the role AXButton, so neither field alone
  // contains it.
  auto save = host.call("local_find_on_screen", {{"query", "Save AXButton"}});
  ASSERT_TRUE(save.has_value()) << save.error();
  ASSERT_EQ(save->size(), 1u) << save->dump();
  EXPECT_EQ((*save)[0]["monitor"], 1);
  EXPECT_EQ((*save)[0]["app"], "Editor");
  EXPECT_EQ((*save)[0]["name"], "Save");
  EXPECT_EQ((*save)[0]["locator"], "AXButton\tSave\t0");
  EXPECT_EQ((*save)[0]["children"], json::array());

  // The secure field's value is in the tree, yet searching for it succeeds with an empty list.
  // That differs from a blank query, which is an error.
  auto secret = host.call("local_find_on_screen", {{"query", "hunter2"}});
  ASSERT_TRUE(secret.has_value()) << secret.error();
  EXPECT_TRUE(secret->empty()) << secret->dump();
}

TEST(ListApps, MarksWhatMayBeRead) {
  json doc = base({display(1, 0)});
  add(doc, 801, "Alpha", "com.example.alpha", {10}, tree_of(2));
  add(doc, 802, "bare", std::nullopt, {}, tree_of(2));
  add(doc, 803, "Terminal", "com.apple.Terminal", {}, tree_of(2));
  TestHost host = host_for(doc);
  auto listed = host.call("local_list_apps");
  ASSERT_TRUE(listed.has_value()) << listed.error();
  // The text also fixes the order: by name without regard to case, since a byte comparison would
  // put bare last, and not by pid, which would put 700 first. A missing bundle id is written as
  // null.
  EXPECT_EQ(listed->dump(),
            R"([{"name":"Alpha","bundle_id":"com.example.alpha","pid":801,"readable":true},)"
            R"({"name":"bare","bundle_id":null,"pid":802,"readable":true},)"
            R"({"name":"Olvy OS","bundle_id":"com.vezira.app","pid":700,"readable":false},)"
            R"({"name":"Terminal","bundle_id":"com.apple.Terminal","pid":803,"readable":false}])");
}

}  // namespace
}  // namespace olvy_os::local::screen
