/*
 * Covers how a control is chosen by name in an accessibility tree and how it is then pressed in
 * Safari. The first half feeds small hand-built trees and role tables to the pure functions
 * best_pressable and ax_role_hint. The second half calls native_press on the simulated Mac and
 * reads the results from two records: the journal, for the press itself, and the shell's emitted
 * events, for the driving indicator.
 */
#include "local/browser/press.hpp"

#include <gtest/gtest.h>

#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"

namespace olvy_os::local::browser {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// Every node starts out pressable, so a case that needs one that is not must replace actions
// afterwards. The locator is what best_pressable returns, and so it tells apart nodes with the
// same name.
ax::AxElement node(std::string name, std::string role, std::string locator,
                   std::vector<ax::AxElement> children = {}, bool secure = false) {
  ax::AxElement out;
  out.name = std::move(name);
  out.role = std::move(role);
  out.actions = {"AXPress"};
  out.locator = std::move(locator);
  out.children = std::move(children);
  out.secure = secure;
  return out;
}

TEST(BestPressable, RanksExactNamesThenTheHintedRoleThenTheShortestThenTheFirst) {
  struct Case {
    const char* label;
    std::vector<ax::AxElement> nodes;
    std::string wanted;
    std::optional<std::string> hint;
    std::optional<std::string> chosen;
  };
  // Names match in both directions: for "sign in", the longer "Sign in to your account" contains
  // the label and "Sign" is contained in it. Both are partial, so the 4-character name beats the
  // 23-character one. Equal candidates go to the first one met, parents before their children: a,
  // then a.0, then b.
  const Case cases[] = {
      {"exact beats a longer partial",
       {node("Save copy", "AXButton", "a"), node("Save", "AXStaticText", "b")},
       "save",
       std::nullopt,
       "b"},
      {"exact without the role beats partial with it",
       {node("Save", "AXStaticText", "a"), node("Save changes", "AXButton", "b")},
       "save",
       "AXButton",
       "a"},
      {"the role decides between exact names",
       {node("OK", "AXStaticText", "a"), node("OK", "AXButton", "b")},
       "ok",
       "AXButton",
       "b"},
      {"the first met of equals stays",
       {node("OK", "AXButton", "a", {node("OK", "AXButton", "a.0")}), node("OK", "AXButton", "b")},
       "ok",
       "AXButton",
       "a"},
      {"letter case and white space do not count",
       {node("  Submit ", "AXButton", "a")},
       "submit",
       std::nullopt,
       "a"},
      {"a name inside the label is partial, the shorter wins",
       {node("Sign in to your account", "AXLink", "a"), node("Sign", "AXLink", "b")},
       "sign in",
       std::nullopt,
       "b"},
      {"a secure exact match is skipped, its child chosen",
       {node("Card number", "AXTextField", "a", {node("Card number", "AXButton", "a.0")}, true)},
       "card number",
       std::nullopt,
       "a.0"},
      {"a nameless node is never chosen",
       {node("", "AXButton", "a")},
       "save",
       std::nullopt,
       std::nullopt},
      {"unrelated names", {node("Cancel", "AXButton", "a")}, "save", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(best_pressable(c.nodes, c.wanted, c.hint), c.chosen) << c.label;
  }
  auto unpressable = node("Save", "AXButton", "a");
  // The name matches exactly, but without AXPress among its actions the node is no candidate at
  // all.
  unpressable.actions = {"AXShowMenu"};
  EXPECT_EQ(best_pressable(std::vector{unpressable}, "save", std::nullopt), std::nullopt);
}

TEST(AxRoleHint, TakesTheFirstRuleThatApplies) {
  struct Case {
    const char* role;
    const char* tag;
    const char* type;
    std::optional<std::string> hint;
  };
  // The rows fix the order of the rules. An input's checkbox or radio type wins over the role, as
  // in link/input/radio, and the role wins over the tag, as in link/button. The last row shows
  // that matching is case-sensitive: "Button", "A" and "Checkbox" give no hint.
  const Case cases[] = {
      {"", "input", "checkbox", "AXCheckBox"},     {"checkbox", "div", "", "AXCheckBox"},
      {"link", "input", "radio", "AXRadioButton"}, {"link", "button", "", "AXLink"},
      {"radio", "a", "", "AXRadioButton"},         {"", "a", "submit", "AXLink"},
      {"button", "div", "", "AXButton"},           {"", "button", "", "AXButton"},
      {"", "input", "submit", "AXButton"},         {"", "input", "button", "AXButton"},
      {"", "input", "text", std::nullopt},         {"Button", "A", "Checkbox", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ax_role_hint(c.role, c.tag, c.type), c.hint)
        << c.role << "/" << c.tag << "/" << c.type;
  }
}

std::vector<json> journal_of(TestHost& host, const std::string& kind) {
  std::vector<json> out;
  for (const auto& entry : host.mac->journal().entries_of_kind(kind))
    out.push_back(json::parse(entry.dump()));
  return out;
}

std::vector<json> indicator_events(TestHost& host) {
  // Pending shell work has to run first, or events still waiting would be missed. The emitted list
  // is not cleared here, so a later call returns the earlier events as well.
  host.shell.run_pending();
  std::vector<json> out;
  for (const auto& e : host.shell.emitted()) {
    if (e.event == "olvy-driving") out.push_back(json::parse(e.payload.dump()));
  }
  return out;
}

TEST(NativePress, PressesOnlyInsideSafarisWebArea) {
  TestHost host;
  host.mac->journal().clear();
  auto pressed = native_press(host.app, "Sign in", "AXButton", std::string("Juno"));
  ASSERT_TRUE(pressed.has_value()) << pressed.error();
  EXPECT_EQ(*pressed, "Sign in");
  auto actions = journal_of(host, "ax_action");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]["pid"], 303);
  EXPECT_EQ(actions[0]["action"], "AXPress");
  EXPECT_EQ(actions[0]["title"], "Sign in");
  auto events = indicator_events(host);
  // One press makes a pair of events: the indicator goes on with a description, then off with an
  // empty one.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["active"], true);
  EXPECT_EQ(events[0]["action"], "Pressing \"Sign in\" in Safari");
  EXPECT_EQ(events[1]["active"], false);
  EXPECT_EQ(events[1]["action"], "");

  // The toolbar's Back button is pressable, but no page may reach it.
  host.mac->journal().clear();
  // The name and role both fit the toolbar button, so it is the limit to the web area that turns
  // this into "nothing named".
  EXPECT_EQ(native_press(host.app, "Back", "AXButton", std::nullopt).error(),
            "Nothing named \"Back\" is pressable in Safari's accessibility tree.");
  EXPECT_TRUE(journal_of(host, "ax_action").empty());
  EXPECT_EQ(indicator_events(host).size(), 2u);  // none added
}

TEST(NativePress, RefusesBeforeLookingWhenItCannot) {
  {
    TestHost host;
    // A label of spaces counts as no name, just like an empty one. The refusal comes before the
    // indicator is switched on, so no event is emitted.
    for (std::string label : {"", "  "}) {
      EXPECT_EQ(native_press(host.app, label, std::nullopt, std::nullopt).error(),
                "That control has no name to find it by in the accessibility tree.");
    }
    host.shell.run_pending();
    EXPECT_TRUE(host.shell.emitted().empty());
  }
  {
    TestHost host;
    // 303 is Safari's process, the one the press above was recorded for. With it gone the call
    // fails early, again without lighting the indicator.
    host.mac->quit_app(303);
    EXPECT_EQ(native_press(host.app, "Sign in", std::nullopt, std::nullopt).error(),
              "Safari is not running.");
    EXPECT_TRUE(indicator_events(host).empty());
  }
}

}  // namespace
}  // namespace olvy_os::local::browser
