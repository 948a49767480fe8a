/*
 * Sends click and scroll commands through the command layer and compares what each run leaves
 * behind: the answers, the journal of posted input, the indicator events and the permission cards.
 * Some tests use invoke, where grants last from run to run because the same TempDir is passed. The
 * others use run_in_host with a UserFolders object, which has to exist before the grants are made.
 * Each in-process run starts a fresh host, so neither STOP nor the rate limit carries over into
 * the next.
 */
#include "local/pointer/commands.hpp"

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"

// The pointer commands as the interface calls them: through olvy-invoke and
// the real dispatcher, on the two-monitor scenario, with the grants kept in a
// private configuration folder across runs.
namespace olvy_os::local::pointer {
namespace {

using nlohmann::json;
using olvy_os::testing::call;
using olvy_os::testing::invoke;
using olvy_os::testing::run_in_host;
using olvy_os::testing::TempDir;
using olvy_os::testing::UserFolders;

// Grants the apps in a run of its own; later runs see the grants only if they pass the same home.
// A failed ASSERT leaves this helper but not the calling test.
void grant(const TempDir& home, const std::vector<std::string>& apps) {
  std::vector<json> lines;
  for (const auto& app : apps) lines.push_back(call("local_grant_app", {{"app", app}}));
  auto run = invoke(home, lines);
  for (const auto& answer : run.answers) ASSERT_TRUE(answer.contains("ok")) << answer;
}

// The same, in this process, into the test's user folders.
void grant_here(const std::vector<std::string>& apps) {
  std::vector<json> lines;
  for (const auto& app : apps) lines.push_back(call("local_grant_app", {{"app", app}}));
  auto run = run_in_host(lines);
  for (const auto& answer : run.answers) ASSERT_TRUE(answer.contains("ok")) << answer;
}

TEST(PointerCommands, ClicksAndDoubleClicksInTheAppUnderThePoint) {
  TempDir home;
  grant(home, {"Pixel Studio"});
  // Builds the expected journal entry for the centre of the right monitor: x is 1440 + 0.5 × 1920
  // = 2400 and y is 0.5 × 1080 = 540. Process 802 is Pixel Studio.
  const auto mouse = [](const char* event, int state) {
    return json{{"kind", "mouse"}, {"pid", 802}, {"event", event},
                {"x", 2400.0},     {"y", 540.0}, {"click_state", state}};
  };
  // One run each, so the two clicks' events cannot interleave.
  auto single =
      invoke(home, {call("local_click_at", {{"monitor", "right"}, {"nx", 0.5}, {"ny", 0.5}})});
  ASSERT_EQ(single.answers.size(), 1u);
  EXPECT_EQ(single.answers[0]["ok"],
            "Clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.");
  EXPECT_EQ(single.journal, (std::vector<json>{mouse("left_down", 1), mouse("left_up", 1)}));
  // The indicator comes on once and goes off once, without an actor key because the call named
  // none.
  EXPECT_EQ(single.payloads("olvy-driving"),
            (std::vector<json>{
                {{"active", true}, {"action", "Clicking in Pixel Studio"}, {"stopped", false}},
                {{"active", false}, {"action", ""}, {"stopped", false}}}));

  auto twice = invoke(
      home,
      {call(
          "local_click_at",
          {{"monitor", "right"}, {"nx", 0.5}, {"ny", 0.5}, {"double", true}, {"actor", "Juno"}})});
  ASSERT_EQ(twice.answers.size(), 1u);
  EXPECT_EQ(twice.answers[0]["ok"],
            "Double-clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.");
  // A double click is two full pairs, the second with click state 2; with state 1 again, macOS
  // would take them for two single clicks.
  EXPECT_EQ(twice.journal, (std::vector<json>{mouse("left_down", 1), mouse("left_up", 1),
                                              mouse("left_down", 2), mouse("left_up", 2)}));
  // The actor is repeated on the event that turns the indicator off. The action text stays the
  // same as for a single click.
  EXPECT_EQ(twice.payloads("olvy-driving"),
            (std::vector<json>{
                {{"active", true},
                 {"action", "Clicking in Pixel Studio"},
                 {"stopped", false},
                 {"actor", "Juno"}},
                {{"active", false}, {"action", ""}, {"stopped", false}, {"actor", "Juno"}}}));
}

TEST(PointerCommands, ScrollsAtTheMiddleOfTheMainMonitorByDefault) {
  TempDir home;
  grant(home, {"Notes"});
  // Null for nx and dx counts as left out: the point falls back to the middle and dx to 0. The
  // pause keeps the two calls apart, since calls in one run can overlap.
  auto run = invoke(home, {call("local_scroll_at", {{"dy", -3}, {"nx", nullptr}, {"dx", nullptr}}),
                           json{{"sleep_ms", 50}}, call("local_scroll_at", {{"dy", 0}})});
  ASSERT_EQ(run.answers.size(), 2u);
  EXPECT_EQ(run.answers[0]["ok"], "Scrolled 3 lines down in Notes on monitor 1 (left, main).");
  EXPECT_EQ(run.answers[1]["err"], "Nothing to scroll — both distances are zero.");
  // The main monitor is 1440 × 900, so its middle is 720,450. A negative wheel1 scrolls down.
  EXPECT_EQ(run.journal,
            std::vector<json>{json::parse(
                R"({"kind":"scroll","pid":801,"x":720.0,"y":450.0,"wheel1":-3,"wheel2":0})")});
  // These are the on and off events of the first scroll; the refused one adds none.
  EXPECT_EQ(run.payloads("olvy-driving").size(), 2u);
}

TEST(PointerCommands, AnsweringTheAppCardLetsTheClickThrough) {
  TempDir home;
  // Nothing was granted, so the click waits on its card until the second line allows it, and then
  // goes ahead without being sent again.
  auto run = invoke(home, {call("local_click_at",
                                {{"monitor", "2"}, {"nx", 0.25}, {"ny", 0.75}, {"actor", "Juno"}}),
                           json{{"respond", {{"kind", "app"}, {"allow", true}}}}});
  ASSERT_EQ(run.answers.size(), 2u);
  EXPECT_EQ(run.answers[0]["ok"],
            "Clicked at 25% across, 75% down monitor 2 (right) in Sketchbook.");
  auto cards = run.payloads("olvy-grant-request");
  ASSERT_EQ(cards.size(), 1u);
  // The subject is the bundle id, which the grant is keyed by, while the action text uses the
  // app's name.
  EXPECT_EQ(cards[0]["subject"], "com.example.sketchbook");
  EXPECT_EQ(cards[0]["action"], "click in Sketchbook");
  ASSERT_EQ(run.journal.size(), 2u);
  EXPECT_EQ(run.journal[0]["pid"], 805);
  EXPECT_EQ(run.journal[0]["event"], "left_down");
  EXPECT_EQ(run.journal[1]["event"], "left_up");
}

// The refusals run in this process, each in a fresh host with a driving gate
// of its own.
TEST(PointerCommands, RefusalsAnswerTheSentenceAndPostNothing) {
  UserFolders folders;
  // These apps are granted beforehand so that a refusal below cannot be put down to an absent
  // grant for them.
  grant_here({"Notes", "Pixel Studio"});
  struct Case {
    const char* label;
    json args;
    std::string expected;
  };
  // Fractions become points on the named monitor. On the 1440 × 900 left one, 0.2,0.2 is 288,180
  // in this host's window, and 0.75,0.75 is 1080,675 in Terminal.
  const Case cases[] = {
      {"outside 0..1",
       {{"monitor", "right"}, {"nx", 1.5}, {"ny", 0.5}},
       "Click position out of range — coordinates must be within the monitor."},
      {"no such monitor",
       {{"monitor", "monitor 3"}, {"nx", 0.5}, {"ny", 0.5}},
       "There is no monitor 3 — 2 displays are connected."},
      {"menu bar",
       {{"monitor", "left"}, {"nx", 0.5}, {"ny", 0.0}},
       "That point is on the menu bar, which companions do not drive."},
      {"own window",
       {{"monitor", "left"}, {"nx", 0.2}, {"ny", 0.2}},
       "Olvy OS never drives its own window."},
      {"block-listed",
       {{"monitor", "left"}, {"nx", 0.75}, {"ny", 0.75}},
       "Terminal is off limits — terminals, System Settings, Keychain Access and password managers "
       "are never readable, whatever the request."},
  };
  for (const auto& c : cases) {
    // A fresh host per refusal: each counts against its gate's three per second.
    auto run = run_in_host({call("local_click_at", c.args)});
    ASSERT_EQ(run.answers.size(), 1u) << c.label;
    EXPECT_EQ(run.answers[0]["err"], c.expected) << c.label;
    EXPECT_TRUE(run.journal.empty()) << c.label;
    // No events means that neither the indicator nor a card was shown for the refused click.
    EXPECT_TRUE(run.events.empty()) << c.label;
  }
}

TEST(PointerCommands, TheDrivingGateRefusesBeforeAnythingElse) {
  UserFolders folders;
  grant_here({"Pixel Studio"});
  const json click = call("local_click_at", {{"monitor", "right"}, {"nx", 0.5}, {"ny", 0.5}});
  auto secure = run_in_host({click}, {{"secure_input", true}});
  ASSERT_EQ(secure.answers.size(), 1u);
  // This is the gate's wording. The click has a different sentence for secure input, so the text
  // shows which check refused.
  EXPECT_EQ(
      secure.answers[0]["err"],
      "A password prompt has secure keyboard input right now — nothing is driven until it closes.");
  EXPECT_TRUE(secure.journal.empty());
  EXPECT_TRUE(secure.events.empty());

  // STOP goes first; a click and a scroll follow, as both kinds of action must be refused although
  // the app is granted.
  auto stopped = run_in_host({json{{"cmd", "local_panic_stop"}}, click,
                              call("local_scroll_at", {{"monitor", "right"}, {"dy", 2}})});
  ASSERT_EQ(stopped.answers.size(), 3u);
  const std::string stop_text =
      "The user hit STOP — no more actions run on this Mac until they resume from the driving "
      "indicator.";
  EXPECT_EQ(stopped.answers[1]["err"], stop_text);
  EXPECT_EQ(stopped.answers[2]["err"], stop_text);
  EXPECT_TRUE(stopped.journal.empty());
  // Only STOP's own indicator event.
  EXPECT_EQ(stopped.payloads("olvy-driving").size(), 1u);

  // STOP was that host's: a fresh one drives again.
  auto rushed = run_in_host({click, click, click, click});
  ASSERT_EQ(rushed.answers.size(), 4u);
  // The four race to the gate; whichever comes fourth is turned away.
  const auto slowed = std::ranges::count_if(rushed.answers, [](const json& a) {
    // An answer that succeeded has no err key, so value gives an empty string for it instead of
    // throwing.
    return a.value("err", "") == "Slow down — at most 3 actions per second run on this Mac.";
  });
  EXPECT_EQ(slowed, 1);
  // Three clicks got through, each with a down and an up: 3 × 2 = 6.
  EXPECT_EQ(rushed.journal.size(), 6u);
}

}  // namespace
}  // namespace olvy_os::local::pointer
