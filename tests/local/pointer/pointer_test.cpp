/*
 * Calls the blocking click and scroll functions directly on a simulated two-monitor host and
 * checks the sentence returned, the input posted and the events emitted. A call turns a monitor
 * name and two fractions into a point, finds the window there, asks for a grant if the app has
 * none, looks at the point again, and then posts input with the indicator on. Tests of refusals
 * check that nothing was posted as well as the text. As the command layer is not involved, one
 * test can act many times in a row without meeting its limit of three actions per second.
 */
#include "local/pointer/pointer.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"
#include "local/pointer/target.hpp"

// Clicks and scrolls on the two-monitor scenario. Left (monitor 1, main,
// 1440 × 900): this host's window, Terminal, a helper without a bundle id,
// Notes behind them. Right (monitor 2, from x 1440, 1920 × 1080): Pixel
// Studio around the middle, Sketchbook (never granted here) below its left.
namespace olvy_os::local::pointer {
namespace {

using olvy_os::testing::DrivingHost;
using olvy_os::testing::said;

// NaN compares false with both 0 and 1, so a check that only looks for values below 0 or above 1
// would let it through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const std::string off_limits_tail =
    " is off limits — terminals, System Settings, Keychain Access and password managers are never "
    "readable, whatever the request.";

class Pointer : public ::testing::Test {
 protected:
  // Sketchbook is left out on purpose: the card tests rely on an app that has no grant. GoogleTest
  // builds a new fixture for each test, so grants, posted input and events do not leak between
  // tests.
  void SetUp() override {
    driving.grant("Notes");
    driving.grant("Pixel Studio");
  }
  // Clicks carry the actor "Juno", so their indicator events have an actor key; the scroll helper
  // passes none, and its events lack the key.
  std::expected<std::string, std::string> click(std::optional<std::string> monitor, double nx,
                                                double ny, bool twice = false) {
    return click_at_blocking(driving.app, monitor, nx, ny, twice, std::string("Juno"));
  }
  // The distances come first here, so that the point can be left out, but after the point in the
  // function called. Both are plain integers, so swapping dy and dx would still compile.
  std::expected<std::string, std::string> scroll(std::int64_t dy, std::int64_t dx,
                                                 std::optional<std::string> monitor = std::nullopt,
                                                 double nx = 0.5, double ny = 0.5) {
    return scroll_at_blocking(driving.app, monitor, nx, ny, dy, dx, std::nullopt);
  }

  DrivingHost driving;
};

TEST_F(Pointer, ClicksOnceAtThePointInTheAppWhoseWindowIsThere) {
  EXPECT_EQ(said(click("right", 0.5, 0.5)),
            "Clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.");
  // Each entry reads process, event, point and click state. The point is 1440 + 0.5 × 1920 = 2400
  // across and 0.5 × 1080 = 540 down, in coordinates shared by both monitors.
  EXPECT_EQ(driving.posted(), (std::vector<std::string>{"802 left_down 2400,540 state 1",
                                                        "802 left_up 2400,540 state 1"}));
  EXPECT_EQ(
      driving.events("olvy-driving"),
      (std::vector<std::string>{
          R"({"active":true,"action":"Clicking in Pixel Studio","stopped":false,"actor":"Juno"})",
          R"({"active":false,"action":"","stopped":false,"actor":"Juno"})"}));
}

TEST_F(Pointer, DoubleClickPostsASecondPairWithClickStateTwo) {
  EXPECT_EQ(said(click(std::nullopt, 0.5, 0.5, true)),
            "Double-clicked at 50% across, 50% down monitor 1 (left, main) in Notes.");
  // Without a monitor the main one is used, whose middle is 720,450. The second pair needs state 2
  // for macOS to treat it as a double click and not as two clicks.
  EXPECT_EQ(driving.posted(), (std::vector<std::string>{
                                  "801 left_down 720,450 state 1", "801 left_up 720,450 state 1",
                                  "801 left_down 720,450 state 2", "801 left_up 720,450 state 2"}));
}

TEST_F(Pointer, RoundsPercentagesHalfToEven) {
  struct Case {
    double nx, ny;
    std::string expected;
  };
  // These eighths are exact in binary, so they give true halves: 62.5 becomes 62 and 12.5 becomes
  // 12, while 37.5 becomes 38 and 87.5 becomes 88. The 0.03 is 27 points down on the 900-point
  // monitor, already below the menu bar.
  const Case cases[] = {
      {0.625, 0.125, "Clicked at 62% across, 12% down monitor 1 (left, main) in Notes."},
      {0.375, 0.875, "Clicked at 38% across, 88% down monitor 1 (left, main) in Notes."},
      {0.0, 0.03, "Clicked at 0% across, 3% down monitor 1 (left, main) in Notes."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(said(click("1", c.nx, c.ny)), c.expected) << c.nx << ", " << c.ny;
  }
  EXPECT_EQ(whole_percent(0.125), 12);
  EXPECT_EQ(whole_percent(0.875), 88);
  EXPECT_EQ(whole_percent(1.0), 100);
}

TEST_F(Pointer, RefusesWithoutPostingOrShowingTheIndicator) {
  struct Case {
    const char* label;
    std::optional<std::string> monitor;
    double nx, ny;
    std::string expected;
  };
  // The cases run from bad fractions through monitor names to what lies under the point. For
  // example, 0.01 down the main monitor is 9 points, inside the menu bar, and 0.2,0.8 on the left
  // is 288,720, where the helper's window is.
  const Case cases[] = {
      {"nx above 1", "left", 1.2, 0.5, std::string(out_of_range_text)},
      {"ny below 0", "left", 0.5, -0.1, std::string(out_of_range_text)},
      {"nx not a number", std::nullopt, nan, 0.5, std::string(out_of_range_text)},
      {"a third monitor", "3", 0.5, 0.5, "There is no monitor 3 — 2 displays are connected."},
      {"no middle of two", "the middle screen", 0.5, 0.5,
       "With 2 displays there is no single middle one — say left, right, or a monitor number."},
      {"not a monitor", "kitchen", 0.5, 0.5,
       "\"kitchen\" doesn't name a monitor — say a number (1–2), left/right/middle, or main."},
      {"menu bar", "main", 0.5, 0.01,
       "That point is on the menu bar, which companions do not drive."},
      {"status item", "left", 0.96, 0.0,
       "That point is on the menu bar, which companions do not drive."},
      {"own window", "left", 0.2, 0.2, "Olvy OS never drives its own window."},
      {"block-listed app", "left", 0.75, 0.75, "Terminal" + off_limits_tail},
      {"app without a bundle id", "left", 0.2, 0.8,
       "That app could not be identified, so it was not read."},
      {"nothing there", "right", 0.05, 0.95, std::string(moved_text)},
      // The right edge belongs to the next monitor, where nothing is at that height.
      {"right edge", "left", 1.0, 0.5, std::string(moved_text)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(said(click(c.monitor, c.nx, c.ny)), "refused: " + c.expected) << c.label;
    // The distance of -2 is valid, so the refusal must come from the point, and a scroll has to
    // give the same sentence as a click.
    EXPECT_EQ(said(scroll(-2, 0, c.monitor, c.nx, c.ny)), "refused: " + c.expected) << c.label;
  }
  EXPECT_TRUE(driving.posted().empty());
  EXPECT_TRUE(driving.events("olvy-driving").empty());
  // Refused targets do not raise a card either, so the user is not asked to allow something that
  // would be turned down anyway.
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
}

TEST(PointerWindowMap, RefusesWhenTheWindowMapCannotBeTrusted) {
  struct Case {
    const char* label;
    nlohmann::json windows;
    std::string expected;
  };
  // In the second case the window at the front of the list covers the whole right monitor and its
  // app is granted. The click is still refused, because the window without bounds could be
  // anywhere.
  const Case cases[] = {
      {"no window list", nullptr,
       "The screen's window map could not be read just now, so nothing was clicked."},
      {"a window without bounds elsewhere",
       nlohmann::json::parse(
           R"([{"pid": 802, "layer": 0, "bounds": {"x": 1440, "y": 0, "w": 1920, "h": 1080}},
                                 {"pid": 805, "layer": 0}])"),
       "A window's position could not be verified, so nothing was clicked — it could be exactly "
       "under this point."},
  };
  for (const auto& c : cases) {
    // The window map is handed over at construction, so each case builds its own host instead of
    // using the shared fixture.
    DrivingHost host(nlohmann::json{{"windows", c.windows}});
    host.grant("Pixel Studio");
    EXPECT_EQ(said(click_at_blocking(host.app, "right", 0.5, 0.5, false, std::nullopt)),
              "refused: " + c.expected)
        << c.label;
    EXPECT_TRUE(host.posted().empty()) << c.label;
  }
  // A menu-bar item without bounds does not block anything.
  DrivingHost menu_only(nlohmann::json{{"windows", nlohmann::json::parse(
                                                       R"([{"pid": 1, "layer": 25},
                                             {"pid": 801, "layer": 0, "bounds": {"x": 0, "y": 0, "w": 1440, "h": 900}}])")}});
  // Notes is granted and lies under the point, so the menu-bar item is the one thing here that
  // could stop the click.
  menu_only.grant("Notes");
  EXPECT_EQ(said(click_at_blocking(menu_only.app, std::nullopt, 0.5, 0.5, false, std::nullopt)),
            "Clicked at 50% across, 50% down monitor 1 (left, main) in Notes.");
}

TEST_F(Pointer, SecureInputRefusesRightBeforePosting) {
  // The target app is granted and the point is valid, which leaves secure input as the sole reason
  // to refuse.
  driving.host.mac->set_secure_input(true);
  EXPECT_EQ(said(click("right", 0.5, 0.5)),
            "refused: A password prompt has secure input right now — refusing to click.");
  EXPECT_EQ(said(scroll(3, 0, "right")),
            "refused: A password prompt has secure input right now — refusing to scroll.");
  EXPECT_TRUE(driving.posted().empty());
  EXPECT_TRUE(driving.events("olvy-driving").empty());
}

TEST_F(Pointer, ScrollsWithinFortyLinesAndSaysHowFarAndWhichWay) {
  // The smallest 64-bit value has no positive counterpart, so taking its absolute value would
  // overflow. The limit has to hold for it without that step.
  constexpr auto most_negative = std::numeric_limits<std::int64_t>::min();
  constexpr auto most_positive = std::numeric_limits<std::int64_t>::max();
  const std::string too_far =
      "refused: That is further than one scroll goes (max 40 lines) — scroll again for more.";
  struct Case {
    std::int64_t dy, dx;
    std::string expected;
    std::string posted;  // empty: nothing
  };
  // Positive dy is up and positive dx is left. With both set, the sentence takes the larger
  // distance but the vertical direction: -1 and 5 read as "5 lines down", while the posted event
  // keeps both. The limit of 40 is inclusive and holds for each axis, so 40 with -40 passes, and 1
  // with a huge negative dx does not.
  const Case cases[] = {
      {3, 0, "Scrolled 3 lines up in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines 3/0"},
      {-1, 0, "Scrolled 1 line down in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines -1/0"},
      {0, 5, "Scrolled 5 lines left in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines 0/5"},
      {0, -3, "Scrolled 3 lines right in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines 0/-3"},
      {-1, 5, "Scrolled 5 lines down in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines -1/5"},
      {40, -40, "Scrolled 40 lines up in Pixel Studio on monitor 2 (right).",
       "802 scroll 2400,540 lines 40/-40"},
      {0, 0, "refused: Nothing to scroll — both distances are zero.", ""},
      {41, 0, too_far, ""},
      {-41, 0, too_far, ""},
      {0, 41, too_far, ""},
      {most_negative, 0, too_far, ""},
      {1, most_negative, too_far, ""},
      {most_positive, 0, too_far, ""},
  };
  for (const auto& c : cases) {
    // The journal builds up over calls, so it is emptied to compare this case's input alone.
    driving.host.mac->journal().clear();
    EXPECT_EQ(said(scroll(c.dy, c.dx, "right")), c.expected) << c.dy << ", " << c.dx;
    EXPECT_EQ(driving.posted(),
              c.posted.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.posted})
        << c.dy << ", " << c.dx;
  }
}

TEST_F(Pointer, DistanceChecksComeBeforeAnyPermissionIsAsked) {
  driving.host.mac->set_accessibility_trusted(false);
  // Accessibility is off, so a scroll that got past the distance checks would need that
  // permission. A hopeless request must end before the user is bothered with a card.
  EXPECT_EQ(said(scroll(0, 0)), "refused: Nothing to scroll — both distances are zero.");
  EXPECT_EQ(
      said(scroll(41, 0)),
      "refused: That is further than one scroll goes (max 40 lines) — scroll again for more.");
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
}

TEST_F(Pointer, ScrollWithoutAPointActsAtTheMiddleOfTheMainMonitor) {
  EXPECT_EQ(said(scroll(-3, 0)), "Scrolled 3 lines down in Notes on monitor 1 (left, main).");
  // The helper supplies 0.5 for both fractions, and the absent monitor selects the main one: 0.5 ×
  // 1440 = 720 and 0.5 × 900 = 450.
  EXPECT_EQ(driving.posted(), std::vector<std::string>{"801 scroll 720,450 lines -3/0"});
}

TEST_F(Pointer, AnEventThatCannotBeCreatedStillTurnsTheIndicatorOff) {
  struct Case {
    const char* label;
    // Numbers here count attempts to create an event, starting at 1 for each case: those in
    // fail_once fail individually, while fail_from makes that attempt and the later ones fail.
    std::set<int> fail_once;
    std::optional<int> fail_from;
    bool twice;
    std::string expected;
    std::vector<std::string> posted;
  };
  const std::string no_event = "refused: macOS could not create the mouse event.";
  // In "the first up, once", attempt 1 posts the down, attempt 2 fails and attempt 3 posts the
  // release, yet the click still reports an error. If later attempts fail too, just the down is
  // posted. When the second down fails, no button is held, so there is nothing to release.
  const Case cases[] = {
      {"the first down", {1}, std::nullopt, false, no_event, {}},
      // The button went down: its release is tried again rather than left held.
      {"the first up, once",
       {2},
       std::nullopt,
       false,
       no_event,
       {"802 left_down 2400,540 state 1", "802 left_up 2400,540 state 1"}},
      {"every event from the first up", {}, 2, false, no_event, {"802 left_down 2400,540 state 1"}},
      {"the second down",
       {3},
       std::nullopt,
       true,
       no_event,
       {"802 left_down 2400,540 state 1", "802 left_up 2400,540 state 1"}},
      {"the second up, once",
       {4},
       std::nullopt,
       true,
       no_event,
       {"802 left_down 2400,540 state 1", "802 left_up 2400,540 state 1",
        "802 left_down 2400,540 state 2", "802 left_up 2400,540 state 2"}},
  };
  for (const auto& c : cases) {
    driving.host.mac->journal().clear();
    driving.input.fail(c.fail_once, c.fail_from);
    EXPECT_EQ(said(click("right", 0.5, 0.5, c.twice)), c.expected) << c.label;
    EXPECT_EQ(driving.posted(), c.posted) << c.label;
    auto indicator = driving.events("olvy-driving");
    // Calling back() on an empty vector is undefined, so the test stops here if no indicator event
    // was emitted.
    ASSERT_FALSE(indicator.empty()) << c.label;
    EXPECT_EQ(indicator.back(), R"({"active":false,"action":"","stopped":false,"actor":"Juno"})")
        << c.label;
  }
  // From attempt 1 on nothing can be created, so the scroll fails at its single event and must
  // still switch the indicator off.
  driving.input.fail({}, 1);
  EXPECT_EQ(said(scroll(2, 0, "right")), "refused: macOS could not create the scroll event.");
  EXPECT_EQ(driving.events("olvy-driving").back(),
            R"({"active":false,"action":"","stopped":false})");
}

TEST(PointerCards, AnUngrantedAppGetsACardAndIsClickedOnceAllowed) {
  DrivingHost driving;
  // answering_card runs the call, answers its card with the given choice, and runs the last
  // callable while the card is still open. Here that step does nothing.
  auto result = driving.answering_card(
      [&] {
        return click_at_blocking(driving.app, "right", 0.25, 0.75, false, std::string("Juno"));
      },
      true, [] {});
  EXPECT_EQ(said(result), "Clicked at 25% across, 75% down monitor 2 (right) in Sketchbook.");
  // The point is 1440 + 0.25 × 1920 = 1920 across and 0.75 × 1080 = 810 down, inside Sketchbook's
  // window.
  EXPECT_EQ(driving.posted(), (std::vector<std::string>{"805 left_down 1920,810 state 1",
                                                        "805 left_up 1920,810 state 1"}));
  auto cards = driving.events("olvy-grant-request");
  ASSERT_EQ(cards.size(), 1u);
  auto card = nlohmann::json::parse(cards[0]);
  EXPECT_EQ(card["kind"], "app");
  EXPECT_EQ(card["bundle_id"], "com.example.sketchbook");
  EXPECT_EQ(card["action"], "click in Sketchbook");
  EXPECT_EQ(card["actor"], "Juno");
}

TEST(PointerCards, ThePointIsHitTestedAgainAfterTheCard) {
  struct Case {
    const char* label;
    std::size_t window;  // front to back, in the scenario's list
    platform::Rect moved_to;
    std::string expected;
  };
  // The point is 1920,810. Pixel Studio, at index 6, is in front of Sketchbook at 7; moved to x
  // 1800–2760 and y 135–1135, it covers the point. At 1850–2150 and 750–1050 Sketchbook has moved
  // but still contains it, so the click goes ahead.
  const Case cases[] = {
      {"Sketchbook moved away", 7, {2600, 800, 300, 200}, "refused: " + std::string(moved_text)},
      {"Pixel Studio moved over the point",
       6,
       {1800, 135, 960, 1000},
       "refused: " + std::string(changed_while_asking_text)},
      {"Sketchbook moved but still under the point",
       7,
       {1850, 750, 300, 300},
       "Clicked at 25% across, 75% down monitor 2 (right) in Sketchbook."},
  };
  for (const auto& c : cases) {
    DrivingHost driving;
    // With Pixel Studio granted, the second case shows that a grant is not enough: the app under
    // the point must be the one the card asked about.
    driving.grant("Pixel Studio");
    auto result = driving.answering_card(
        [&] { return click_at_blocking(driving.app, "right", 0.25, 0.75, false, std::nullopt); },
        true, [&] { ASSERT_TRUE(driving.host.mac->move_window(c.window, c.moved_to)); });
    EXPECT_EQ(said(result), c.expected) << c.label;
    const bool clicked = result.has_value();
    EXPECT_EQ(driving.posted().size(), clicked ? 2u : 0u) << c.label;
    // The indicator comes on only after the second look at the point, so a refusal there shows
    // nothing.
    EXPECT_EQ(driving.events("olvy-driving").size(), clicked ? 2u : 0u) << c.label;
  }
}

TEST(PointerCards, NotNowEndsTheClickWithTheCardsSentence) {
  DrivingHost driving;
  // The distance of 1 line is valid, so the scroll gets as far as the card and ends on the denial.
  auto result = driving.answering_card(
      [&] { return scroll_at_blocking(driving.app, "right", 0.25, 0.75, 1, 0, std::nullopt); },
      false, [] {});
  EXPECT_EQ(
      said(result),
      "refused: The user was asked on screen to allow Olvy to control Sketchbook and chose "
      "\"Not now\", so this action did not run. Respect that — don't retry unless they change "
      "their mind, and never send them to Settings: the card is the way to allow it.");
  EXPECT_TRUE(driving.posted().empty());
  EXPECT_TRUE(driving.events("olvy-driving").empty());
}

}  // namespace
}  // namespace olvy_os::local::pointer
