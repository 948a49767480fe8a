/*
 * Runs the live snapshot, the attribute reading and the press by locator against a simulated Mac
 * built from JSON trees. mac_with turns a tree into a machine with one running application, and
 * the tests hand that machine's accessibility and permission interfaces to the functions under
 * test. The effects are read back from the machine: a press from its journal, a snapshot's setting
 * from the messaging timeout on the application element. Both stay with the machine, so tests that
 * count or compare them start from a fresh one.
 */
#include "local/ax/live.hpp"

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac.hpp"

// The live side over the simulated Mac: one application, Foo (pid 900).
namespace olvy_os::local::ax::live {
namespace {

// Child positions give the locator paths used below: "main" is 0, its children run from 0.0 (the
// text) to 0.5 (the image), and "other" is 1. Both windows appear again under AXWindows as
// references to the same ids, so merging of duplicates can be seen. perform_errors makes OK refuse
// AXPress although it lists that action.
const nlohmann::json foo_tree = R"({
  "AXRole": "AXApplication", "AXTitle": "Foo",
  "AXChildren": [
    {"id": "main", "AXRole": "AXWindow", "AXTitle": "Main", "AXFocused": 2,
     "AXPosition": {"x": 10, "y": 20}, "AXSize": {"w": 300, "h": 200},
     "AXChildren": [
       {"AXRole": "AXStaticText", "AXValue": "Hello"},
       {"AXRole": "AXButton", "AXTitle": "OK", "actions": ["AXPress"], "perform_errors": {"AXPress": -25205}},
       {"AXRole": "AXButton", "AXTitle": "Apply", "actions": ["AXPress", {"other": "AXNumber"}]},
       {"AXRole": "AXButton", "actions": ["AXShowMenu"]},
       {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "actions": ["AXPress"]},
       {"AXRole": "AXImage", "AXTitle": "Logo"}
     ]},
    {"id": "other", "AXRole": "AXWindow", "AXTitle": "Other", "AXMain": null, "AXFocused": 4294967296}
  ],
  "AXWindows": [{"ref": "main"}, {"ref": "other"}],
  "AXMainWindow": {"ref": "main"}
})"_json;

// The key "900" ties the tree to the application's pid. A rejected document is reported with
// EXPECT, because ASSERT does not compile in a function that returns a value; the test then goes
// on with an empty scenario.
std::unique_ptr<platform::SimulatedMac> mac_with(const nlohmann::json& tree) {
  nlohmann::json document{
      {"apps",
       {{{"pid", 900}, {"name", "Foo"}, {"bundle_id", "com.example.foo"}, {"team", "FOO1234567"}}}},
      {"ax", {{"900", tree}}}};
  auto scenario = platform::parse_scenario(document);
  EXPECT_TRUE(scenario.has_value()) << scenario.error();
  return std::make_unique<platform::SimulatedMac>(scenario.value_or(platform::Scenario{}));
}

std::string said(const std::expected<AxElement, std::string>& r) {
  return r ? "pressed " + r->locator : r.error();
}

TEST(AxLive, SnapshotListsEachWindowOnceAndReadsNumbersAsFlags) {
  auto mac = mac_with(foo_tree);
  auto s = snapshot_app_live(mac->accessibility(), mac->permissions(), 900, 0, 0);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->app.name, "Foo");
  // The scenario gives a bundle id, but the live snapshot leaves it unset.
  EXPECT_EQ(s->app.bundle_id, std::nullopt);
  ASSERT_EQ(s->windows.size(), 2u);
  EXPECT_EQ(s->windows[0].title, "Main");
  EXPECT_TRUE(s->windows[0].focused);  // AXFocused 2
  EXPECT_EQ(s->windows[0].position, (Pair{10, 20}));
  EXPECT_EQ(s->windows[0].size, (Pair{300, 200}));
  EXPECT_FALSE(s->windows[1].focused);  // 4294967296 is no 32-bit integer
  ASSERT_EQ(s->elements.size(), 1u);
  const auto& windows = s->elements[0].children;
  ASSERT_EQ(windows.size(), 2u);  // "main" in children, windows and main window: once
  EXPECT_EQ(windows[0].locator, "AXWindow\tMain\t0");
  EXPECT_EQ(windows[1].locator, "AXWindow\tOther\t1");
  EXPECT_EQ(windows[0].children[1].locator, "AXButton\tOK\t0.1");
  // The second entry in Apply's actions is an object, not a string, and is dropped.
  EXPECT_EQ(windows[0].children[2].actions, std::vector<std::string>{"AXPress"});
  // One application, two windows and the six children of "main".
  EXPECT_EQ(s->node_count, 9u);
  EXPECT_FALSE(s->truncated);
}

// A number reads as true when it is whole, non-zero and fits a signed 32-bit integer: -2147483648
// is the lowest that fits, 2147483648.0 is one too high and reads as false. 1.5 is false too, not
// rounded. Text, null and a missing attribute give no answer, which differs from false.
TEST(AxLive, BoolsFromNumbers) {
  auto mac = mac_with(R"({"AXRole": "AXApplication", "a": true, "b": 2, "c": 4294967296, "d": 0,
                           "e": 1.0, "f": 1.5, "g": -2147483648, "h": "yes", "i": null, "j": 2147483648.0})"_json);
  const auto root = mac->accessibility().application_element(900);
  const std::pair<std::string, std::optional<bool>> cases[] = {
      {"a", true},         {"b", true},
      {"c", false},        {"d", false},
      {"e", true},         {"f", false},
      {"g", true},         {"h", std::nullopt},
      {"i", std::nullopt}, {"missing", std::nullopt},
      {"j", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(attr_bool(mac->accessibility(), root, name), expected) << name;
  }
}

TEST(AxLive, SnapshotSetsTheMessagingTimeoutAndThePressDoesNot) {
  auto mac = mac_with(foo_tree);
  const auto root = mac->accessibility().application_element(900);
  (void)perform_at_locator_live(mac->accessibility(), mac->permissions(), 900,
                                "AXButton\tApply\t0.2", "AXPress");
  // The press has to come before the snapshot, whose timeout stays on the element after it
  // returns.
  EXPECT_EQ(mac->accessibility().messaging_timeout_of(root), std::nullopt);
  ASSERT_TRUE(snapshot_app_live(mac->accessibility(), mac->permissions(), 900, 0, 0).has_value());
  EXPECT_EQ(mac->accessibility().messaging_timeout_of(root), 2.0);
}

// The broken paths show how depth is counted: index 2 is past the application's two children
// (depth 0), 0.9 is past the six children of "main" (depth 1), and 0.1.0 asks for a child of OK,
// which has none (depth 2). A successful press answers with the role and name it found and an
// empty path.
TEST(AxLive, PressAnswersEveryOutcome) {
  struct Case {
    std::string locator;
    std::string action;
    std::string outcome;
  };
  const Case cases[] = {
      {"AXButton\tApply\t0.2", "AXPress", "pressed AXButton\tApply\t"},
      // Only the path counts: role and name are not compared.
      {"AXCheckBox\tWrong\t0.2", "AXPress", "pressed AXButton\tApply\t"},
      {"AXButton\tOK\t0.1", "AXPress", "macOS refused the action (AXError(-25205))."},
      {"AXButton\t\t0.3", "AXPress",
       "\"that element\" does not support that action — its actions are: AXShowMenu."},
      {"AXImage\tLogo\t0.5", "AXPress",
       "\"Logo\" does not support that action — its actions are: none."},
      {"AXButton\tApply\t0.2", "axpress",
       "\"Apply\" does not support that action — its actions are: AXPress."},
      {"AXTextField\t\t0.4", "AXPress",
       "That control is a secure field — it is never pressed or filled."},
      {"AXWindow\tOther\t2", "AXPress", "Locator path broke at depth 0 (index 2)."},
      {"AXButton\tOK\t0.9", "AXPress", "Locator path broke at depth 1 (index 9)."},
      {"AXButton\tOK\t0.1.0", "AXPress", "Locator path broke at depth 2 (index 0)."},
      {"AXButton\tOK\t0..1", "AXPress", "Malformed locator."},
  };
  for (const auto& c : cases) {
    auto mac = mac_with(foo_tree);
    EXPECT_EQ(said(perform_at_locator_live(mac->accessibility(), mac->permissions(), 900, c.locator,
                                           c.action)),
              c.outcome)
        << c.locator;
    const bool pressed = c.outcome.starts_with("pressed");
    // OK fails at the press itself, and even that leaves no journal entry.
    EXPECT_EQ(mac->journal().entries().size(), pressed ? 1u : 0u) << c.locator;
  }
}

TEST(AxLive, ThePressOfTheApplicationElementAndItsJournal) {
  auto mac =
      mac_with(R"({"AXRole": "AXApplication", "AXTitle": "Foo", "actions": ["AXRaise"]})"_json);
  // An empty path takes no step down, so the target is the application element.
  auto pressed =
      perform_at_locator_live(mac->accessibility(), mac->permissions(), 900, "\t\t", "AXRaise");
  ASSERT_TRUE(pressed.has_value()) << pressed.error();
  EXPECT_EQ(pressed->name, "Foo");
  const auto entries = mac->journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["kind"], "ax_action");
  EXPECT_EQ(entries[0]["action"], "AXRaise");
}

TEST(AxLive, WithoutTrustNothingIsTouched) {
  auto mac = mac_with(foo_tree);
  mac->set_accessibility_trusted(false);
  // The locator is parsed before trust is checked, so a malformed one gets its own message even
  // without permission.
  EXPECT_EQ(said(perform_at_locator_live(mac->accessibility(), mac->permissions(), 900, "AXButton",
                                         "AXPress")),
            "Malformed locator.");
  EXPECT_EQ(said(perform_at_locator_live(mac->accessibility(), mac->permissions(), 900,
                                         "AXButton\tApply\t0.2", "AXPress")),
            "Accessibility permission not granted.");
  auto s = snapshot_app_live(mac->accessibility(), mac->permissions(), 900, 0, 0);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error(), "Accessibility permission not granted.");
  EXPECT_EQ(
      mac->accessibility().messaging_timeout_of(mac->accessibility().application_element(900)),
      std::nullopt);
  EXPECT_FALSE(ax_request_trust_live(mac->permissions()));
}

TEST(AxLive, ZeroLimitsMeanTheDefaults) {
  nlohmann::json row = {{"AXRole", "AXRow"}, {"AXTitle", "r"}};
  nlohmann::json deep = row;
  // Twenty parents around one row make 21 levels. The default depth limit keeps depths 0 to 12,
  // which is 13 nodes.
  for (int i = 0; i < 20; ++i) {
    nlohmann::json parent = row;
    parent["AXChildren"] = nlohmann::json::array({deep});
    deep = parent;
  }
  auto mac = mac_with(deep);
  auto s = snapshot_app_live(mac->accessibility(), mac->permissions(), 900, 0, 0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->node_count, 13u);
  EXPECT_EQ(s->truncation_reason, "max_depth");
  // The depth is still the default here; five nodes are used up long before depth 12.
  auto narrow = snapshot_app_live(mac->accessibility(), mac->permissions(), 900, 0, 5);
  ASSERT_TRUE(narrow.has_value());
  EXPECT_EQ(narrow->node_count, 5u);
  EXPECT_EQ(narrow->truncation_reason, "max_nodes");
}

}  // namespace
}  // namespace olvy_os::local::ax::live
