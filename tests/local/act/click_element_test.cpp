/*
 * Sends click requests through the command-line runner and checks the answer, the journal of
 * accessibility actions and the driving indicator's events together. The fixture first grants Foo
 * in a temporary home, and later runs in the same home rely on that stored grant. Refusals fall
 * into two groups: those found before the indicator turns on, which leave no click event, and
 * those found while locating or pressing the control, which still turn it on and off. Most checks
 * use output sorted by kind, while the check on relative order reads the raw lines.
 */
#include "local/act/click_element.hpp"

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"

// Pressing a located control as the interface calls it: through olvy-invoke
// and the real dispatcher, on a scenario where Foo (pid 710) is granted.
namespace olvy_os::local::act {
namespace {

using nlohmann::json;
using olvy_os::testing::call;
using olvy_os::testing::InvokeRun;
using olvy_os::testing::TempDir;

// Every line olvy-invoke printed, on the scenario, with `home` as the home and
// configuration folder so grants persist across runs.
std::vector<json> run_lines(const TempDir& home, const std::vector<json>& lines) {
  return olvy_os::testing::invoke_lines(
      home, lines, std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/ax_press.json");
}

// Splits the raw output into answers, journal entries and event payloads. Order within one kind
// can be compared afterwards, but not order between kinds; trail covers that.
InvokeRun invoke_foo(const TempDir& home, const std::vector<json>& lines) {
  return olvy_os::testing::sort_invoke_lines(run_lines(home, lines));
}

// The driving indicator's on and off and the accessibility actions, in the
// order they happened.
std::vector<std::string> trail(const TempDir& home, const std::vector<json>& lines) {
  std::vector<std::string> out;
  for (const auto& line : run_lines(home, lines)) {
    // Each line is of one kind only, so the key is tested before it is read: indexing a const json
    // object with a missing key is not allowed.
    if (line.contains("event") && line["event"] == "olvy-driving") {
      out.push_back(line["payload"]["active"].get<bool>() ? "on" : "off");
    } else if (line.contains("journal") && line["journal"]["kind"] == "ax_action") {
      out.push_back("ax_action " + line["journal"]["action"].get<std::string>());
    }
  }
  return out;
}

json click(const std::string& app, const std::string& locator) {
  return call("local_click_element", {{"app", app}, {"locator", locator}, {"actor", "Juno"}});
}

class ClickElement : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a new home, which makes this grant necessary every time.
  // The fatal checks stop a test from going on to report confusing click failures when the grant
  // itself failed.
  void SetUp() override {
    auto run = invoke_foo(home, {call("local_grant_app", {{"app", "Foo"}})});
    ASSERT_EQ(run.answers.size(), 1u);
    ASSERT_TRUE(run.answers[0].contains("ok")) << run.answers[0];
  }
  TempDir home;
};

TEST_F(ClickElement, PressesTheControlWhileTheIndicatorIsOn) {
  // The spaces around the name are dropped before matching, as the answer shows. The locator holds
  // role, title and index path, separated by tabs.
  auto run = invoke_foo(home, {click(" Foo ", "AXButton\tOK\t0.1")});
  ASSERT_EQ(run.answers.size(), 1u);
  EXPECT_EQ(run.answers[0]["ok"], "Pressed \"OK\" in Foo.");
  EXPECT_EQ(run.journal, (std::vector<json>{{{"kind", "ax_action"},
                                             {"pid", 710},
                                             {"action", "AXPress"},
                                             {"id", nullptr},
                                             {"role", "AXButton"},
                                             {"title", "OK"}}}));
  EXPECT_EQ(
      run.payloads("olvy-driving"),
      (std::vector<json>{
          {{"active", true}, {"action", "Clicking in Foo"}, {"stopped", false}, {"actor", "Juno"}},
          {{"active", false}, {"action", ""}, {"stopped", false}, {"actor", "Juno"}}}));
  // A second run of the same click, read in raw order: the press must fall between on and off,
  // which the sorted output above cannot show.
  EXPECT_EQ(trail(home, {click("Foo", "AXButton\tOK\t0.1")}),
            (std::vector<std::string>{"on", "ax_action AXPress", "off"}));
}

TEST_F(ClickElement, PressRefusalsComeBetweenTheIndicatorPair) {
  struct Case {
    std::string locator;
    std::string answer;
    bool pressed;
  };
  // In the path 0.7, depth counts from zero, so index 7 is the step at depth 1. The last locator
  // has only two of the three tab-separated fields and fails before any path is walked. A control
  // with an empty title is still pressed, and the answer then uses a general name for it.
  const Case cases[] = {
      {"AXTextField\tPassword\t0.2",
       "That control is a secure field — it is never pressed or filled.", false},
      {"AXButton\t\t0.3", "Pressed \"the element\" in Foo.", true},
      {"AXButton\tOK\t0.7", "Locator path broke at depth 1 (index 7).", false},
      {"AXButton\tOK", "Malformed locator.", false},
  };
  for (const auto& c : cases) {
    auto run = invoke_foo(home, {click("Foo", c.locator)});
    ASSERT_EQ(run.answers.size(), 1u) << c.locator;
    // Reads the key the case expects and falls back to an empty string, so an answer of the wrong
    // kind fails the comparison instead of throwing.
    EXPECT_EQ(run.answers[0].value(c.pressed ? "ok" : "err", ""), c.answer) << c.locator;
    EXPECT_EQ(run.journal.size(), c.pressed ? 1u : 0u) << c.locator;
    const auto driving = run.payloads("olvy-driving");
    // Two events are required even for the refusals, so the indicator cannot stay on after a
    // failed press.
    ASSERT_EQ(driving.size(), 2u) << c.locator;
    EXPECT_EQ(driving[0]["active"], true);
    EXPECT_EQ(driving[1]["active"], false);
  }
}

TEST_F(ClickElement, RefusalsBeforeTheIndicatorLeaveNoEvent) {
  struct Case {
    std::vector<json> lines;
    std::string answer;
  };
  const Case cases[] = {
      {{click("Olvy OS", "AXButton\tSend\t0")}, "Olvy OS never drives its own window."},
      {{click("  Bar ", "AXButton\tOK\t0.1")}, "No running app matches \"Bar\"."},
      {{call("local_panic_stop", json::object()), json{{"sleep_ms", 50}},
        click("Foo", "AXButton\tOK\t0.1")},
       "The user hit STOP — no more actions run on this Mac until they resume from the driving "
       "indicator."},
  };
  for (const auto& c : cases) {
    auto run = invoke_foo(home, c.lines);
    ASSERT_FALSE(run.answers.empty());
    // The stop case sends two commands, so only the last answer belongs to the click.
    EXPECT_EQ(run.answers.back().value("err", ""), c.answer);
    EXPECT_TRUE(run.journal.empty()) << c.answer;
    EXPECT_TRUE(run.payloads("olvy-grant-request").empty()) << c.answer;
    // The stop command emits an event of this name itself, so the list may not be empty. What must
    // be absent is the action text of a click.
    for (const auto& e : run.payloads("olvy-driving")) {
      EXPECT_NE(e["action"], "Clicking in Foo") << c.answer;
    }
  }
}

TEST_F(ClickElement, AnUngrantedAppGetsACardAndTheBlockListIsRefused) {
  // A second home without the fixture's grant; using the fixture's own would let the click through
  // with no card.
  TempDir fresh;
  // The runner is told to wait for the card before declining it, because there is nothing to
  // respond to until the click has raised one.
  auto run = invoke_foo(fresh, {click("Foo", "AXButton\tOK\t0.1"), json{{"await_card", "app"}},
                                json{{"respond", {{"kind", "app"}, {"allow", false}}}}});
  ASSERT_FALSE(run.answers.empty());
  const auto cards = run.payloads("olvy-grant-request");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]["action"], "click a control in Foo");
  EXPECT_TRUE(run.journal.empty());
  // Consent is settled before the indicator turns on, so a declined card leaves no on and off
  // pair.
  EXPECT_TRUE(run.payloads("olvy-driving").empty());
}

}  // namespace
}  // namespace olvy_os::local::act
