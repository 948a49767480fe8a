/*
 * Checks how connected displays become a numbered, labelled list, how a spoken phrase picks one of
 * them, and how on-screen windows are grouped into app names per display. Displays, windows and
 * apps are mostly described as JSON and served by a simulated Mac, while pure functions get
 * hand-built values. The left-to-right order is the base for the rest: it sets the monitor
 * numbers, the position words and the winner when a window is split evenly.
 */
#include "local/display_map.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"
#include "platform/unavailable.hpp"

namespace olvy_os::local::display_map {
namespace {

using nlohmann::json;
using olvy_os::testing::simulated_mac;

// Coordinates are shared by all displays, so a negative x puts a display left of the one at the
// origin.
json display(int id, double x, double y, double w, double h, bool main = false) {
  return {{"id", id}, {"bounds", {{"x", x}, {"y", y}, {"w", w}, {"h", h}}}, {"main", main}};
}

json window(int pid, int layer, double x, double y, double w, double h) {
  return {{"pid", pid}, {"layer", layer}, {"bounds", {{"x", x}, {"y", y}, {"w", w}, {"h", h}}}};
}

// n displays 1000 points wide, side by side, the main one at `main_position`.
std::vector<DisplayInfo> row_of_displays(std::size_t n, std::optional<std::size_t> main_position) {
  std::vector<DisplayInfo> displays;
  for (std::size_t p = 0; p < n; ++p) {
    // An empty main_position equals no position, which gives a row without a main display.
    bool is_main = main_position == p;
    // Position is zero-based while index and id start at 1: position 2 becomes index 3 with its
    // left edge at 2000.
    displays.push_back(DisplayInfo{display_label(p, n, is_main), p + 1,
                                   Rect{1000.0 * p, 0, 1000, 800},
                                   static_cast<std::uint32_t>(p + 1), is_main});
  }
  return displays;
}

// Left, middle and right appear only for two or three displays, since four have no such plain
// words. A single display gets no "main" either, because there is nothing to tell it from.
TEST(DisplayLabel, NamesPositionsForTwoAndThreeMonitorsAndTheMainOneFromTwoOn) {
  struct Case {
    std::size_t count;
    std::size_t main;
    std::vector<std::string> labels;
  };
  for (const auto& [count, main, labels] : {
           Case{1, 0, {"monitor 1"}},
           Case{2, 0, {"monitor 1 (left, main)", "monitor 2 (right)"}},
           Case{3, 1, {"monitor 1 (left)", "monitor 2 (middle, main)", "monitor 3 (right)"}},
           Case{4, 1, {"monitor 1", "monitor 2 (main)", "monitor 3", "monitor 4"}},
       }) {
    for (std::size_t p = 0; p < count; ++p) {
      EXPECT_EQ(display_label(p, count, p == main), labels[p])
          << count << " displays, position " << p;
    }
  }
}

// The system reports ids 7, 3, 5 with left edges 1512, -1440, 0. Sorting gives 3, 5, 7, which take
// indexes 1, 2, 3 while keeping their system ids.
TEST(ActiveDisplays, NumbersMonitorsLeftToRightWithLabelsAndTheMainFlag) {
  auto mac = simulated_mac({{"displays",
                             {display(7, 1512, 0, 1920, 1080), display(3, -1440, 100, 1440, 900),
                              display(5, 0, 0, 1512, 982, true)}}});
  auto displays = active_displays(mac->displays());
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(displays[0],
            (DisplayInfo{"monitor 1 (left)", 1, Rect{-1440, 100, 1440, 900}, 3, false}));
  EXPECT_EQ(displays[1],
            (DisplayInfo{"monitor 2 (middle, main)", 2, Rect{0, 0, 1512, 982}, 5, true}));
  EXPECT_EQ(displays[2],
            (DisplayInfo{"monitor 3 (right)", 3, Rect{1512, 0, 1920, 1080}, 7, false}));
}

// Displays 3 and 4 have identical bounds. Without a stable order, their monitor numbers could
// depend on the sort and not on the system's list.
TEST(ActiveDisplays, SortsStablyByLeftEdgeThenTopEdge) {
  auto mac = simulated_mac({{"displays",
                             {display(1, 0, 900, 800, 600), display(2, 0, 0, 800, 600),
                              display(3, 800, 0, 800, 600), display(4, 800, 0, 800, 600)}}});
  auto displays = active_displays(mac->displays());
  std::vector<std::uint32_t> ids;
  for (const auto& d : displays) ids.push_back(d.id);
  // The upper of two stacked displays comes first; identical bounds keep the system's order.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 1, 3, 4}));
}

TEST(ActiveDisplays, SeesAtMostSixteenDisplays) {
  json displays = json::array();
  // Left edges fall as ids rise: display 17 would be at 0, display 16 is at 100 and display 1 at
  // 1600. If the limit were applied after sorting, display 17 would come first, so this layout
  // shows that it applies to the enumeration.
  for (int i = 1; i <= 17; ++i) displays.push_back(display(i, 100.0 * (17 - i), 0, 100, 100));
  auto mac = simulated_mac({{"displays", displays}});
  auto seen = active_displays(mac->displays());
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen.front().id, 16u);  // display 17 was never enumerated
  EXPECT_EQ(seen.back().label, "monitor 16");
}

// The first machine does have a display, so its empty result can only come from the enumeration
// error.
TEST(ActiveDisplays, IsEmptyWhenEnumerationFailsOrFindsNothing) {
  EXPECT_TRUE(active_displays(simulated_mac({{"displays", {display(1, 0, 0, 10, 10)}},
                                             {"display_list_error", 1001}})
                                  ->displays())
                  .empty());
  EXPECT_TRUE(active_displays(simulated_mac(json::object())->displays()).empty());
}

TEST(ActiveDisplays, OrdersACoordinateThatIsNotANumberAsEqual) {
  struct NanDisplays : platform::Unavailable {
    std::expected<std::vector<platform::DisplayId>, int> active_display_ids(std::size_t) override {
      return std::vector<platform::DisplayId>{1, 2};
    }
    platform::DisplayId main_display_id() override { return 2; }
    platform::Rect display_bounds(platform::DisplayId id) override {
      // Every comparison with NaN is false, so neither display counts as further left, and the top
      // edges 10 and 0 put display 2 first.
      return id == 1 ? platform::Rect{std::nan(""), 10, 100, 100} : platform::Rect{0, 0, 100, 100};
    }
  } system;
  auto displays = active_displays(system);
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].id, 2u);  // x ties, so the smaller y decides
  EXPECT_EQ(displays[0].label, "monitor 1 (left, main)");
}

// Equal corners must answer false both ways, whatever the sizes, because standard sorting needs a
// strict order.
TEST(LeftToRight, ComparesXThenY) {
  EXPECT_TRUE(left_to_right(Rect{0, 5, 1, 1}, Rect{1, 0, 1, 1}));
  EXPECT_TRUE(left_to_right(Rect{0, 0, 1, 1}, Rect{0, 5, 1, 1}));
  EXPECT_FALSE(left_to_right(Rect{0, 0, 1, 1}, Rect{0, 0, 9, 9}));
  EXPECT_FALSE(left_to_right(Rect{std::nan(""), 0, 1, 1}, Rect{-5, 0, 1, 1}));
}

// Phrases are matched without regard to case, and filler such as "my", "the", "on" or "screen" is
// dropped first. A refusal quotes what is left, so "the kitchen TV" comes back as "kitchen tv" and
// "the screen" as an empty quote.
TEST(ResolveMonitor, AnswersEveryPhraseWithAnIndexOrTheExactSentence) {
  struct Case {
    const char* phrase;
    std::size_t count;
    std::optional<std::size_t> main;
    // Either the 1-based monitor index or the whole refusal sentence, compared character for
    // character.
    std::variant<std::size_t, std::string> expected;
  };
  using S = std::string;
  // A number may carry a plus sign and leading zeros, so "+007" is 7 and is refused as out of
  // range. "-1" and a number too large to hold are treated as unknown phrases instead. A middle
  // exists only for odd counts: 5 displays give 3, and 4 give a refusal. "far-left" fails although
  // "far left" works, because the hyphen is not taken as a space. With no displays, even a plain
  // number gets the "No displays" sentence.
  const Case cases[] = {
      {"2", 3, 0, std::size_t{2}},
      {"+2", 3, 0, std::size_t{2}},
      {"Monitor #2.", 3, 0, std::size_t{2}},
      {"  my DISPLAY 3 ", 3, 0, std::size_t{3}},
      {"4", 3, 0, S("There is no monitor 4 — 3 displays are connected.")},
      {"0", 2, 0, S("There is no monitor 0 — 2 displays are connected.")},
      {"3", 1, 0, S("There is no monitor 3 — 1 display is connected.")},
      {"+007", 2, 0, S("There is no monitor 7 — 2 displays are connected.")},
      {"-1", 2, 0,
       S("\"-1\" doesn't name a monitor — say a number (1–2), left/right/middle, or main.")},
      {"99999999999999999999999", 2, 0,
       S("\"99999999999999999999999\" doesn't name a monitor — say a number (1–2), "
         "left/right/middle, or main.")},
      {"left", 3, 1, std::size_t{1}},
      {"the far left screen", 3, 1, std::size_t{1}},
      {"Leftmost", 3, 1, std::size_t{1}},
      {"far-left", 3, 1,
       S("\"far-left\" doesn't name a monitor — say a number (1–3), left/right/middle, or main.")},
      {"right", 3, 1, std::size_t{3}},
      {"on the far right", 4, 1, std::size_t{4}},
      {"middle", 3, 0, std::size_t{2}},
      {"centre", 5, 0, std::size_t{3}},
      {"center", 2, 0,
       S("With 2 displays there is no single middle one — say left, right, or a monitor number.")},
      {"middle", 4, 0,
       S("With 4 displays there is no single middle one — say left, right, or a monitor number.")},
      {"middle", 1, 0, std::size_t{1}},
      {"right", 1, 0, std::size_t{1}},
      {"left", 1, 0, std::size_t{1}},
      {"main", 3, 2, std::size_t{3}},
      {"the main screen", 2, 1, std::size_t{2}},
      {"Built-In", 3, 1, std::size_t{2}},
      {"my laptop display", 3, 1, std::size_t{2}},
      {"PRIMARY", 2, 0, std::size_t{1}},
      {"main", 2, std::nullopt, S("Could not tell which display is the main one.")},
      {"the screen", 2, 0,
       S("\"\" doesn't name a monitor — say a number (1–2), left/right/middle, or main.")},
      {"the kitchen TV", 2, 0,
       S("\"kitchen tv\" doesn't name a monitor — say a number (1–2), left/right/middle, or "
         "main.")},
      {"ÉCRAN GAUCHE", 2, 0,
       S("\"écran gauche\" doesn't name a monitor — say a number (1–2), left/right/middle, or "
         "main.")},
      {"2", 0, std::nullopt, S("No displays are connected.")},
  };
  for (const auto& [phrase, count, main, expected] : cases) {
    auto got = resolve_monitor(phrase, row_of_displays(count, main));
    auto label = ::testing::Message() << "\"" << phrase << "\" with " << count << " displays";
    // Null when the case expects a sentence, which selects the refusal branch.
    if (const auto* index = std::get_if<std::size_t>(&expected)) {
      ASSERT_TRUE(got.has_value()) << label << ": " << got.error();
      EXPECT_EQ(*got, *index) << label;
    } else {
      ASSERT_FALSE(got.has_value()) << label << " resolved to " << *got;
      EXPECT_EQ(got.error(), std::get<std::string>(expected)) << label;
    }
  }
}

// The main display is now first in the list but still has index 2. Answering by list position
// would give 1 and point callers at the wrong monitor.
TEST(ResolveMonitor, AnswersTheIndexOfTheListPassedIn) {
  auto displays = row_of_displays(3, 1);
  displays.erase(displays.begin());  // indexes 2 and 3 remain
  EXPECT_EQ(resolve_monitor("main", displays), std::size_t{2});
}

// Owner and layer are required and must be whole numbers that fit 64 signed bits, so 25.0 passes
// while 21.5 drops the entry. Bounds are optional: when missing or malformed, the window is kept
// with unknown bounds.
TEST(WindowList, KeepsWellFormedEntriesFrontToBackAndDropsMalformedOnes) {
  struct Case {
    const char* label;
    json entry;
    std::optional<WindowRec> expected;
  };
  const Case cases[] = {
      {"ordinary", window(10, 0, 1, 2, 3, 4), WindowRec{Rect{1, 2, 3, 4}, 10, 0}},
      {"no bounds", {{"pid", 11}, {"layer", 0}}, WindowRec{std::nullopt, 11, 0}},
      {"bounds missing h",
       {{"pid", 12}, {"layer", 3}, {"bounds", {{"x", 0}, {"y", 0}, {"w", 5}}}},
       WindowRec{std::nullopt, 12, 3}},
      {"bounds as text",
       {{"pid", 13}, {"layer", 0}, {"bounds", "0,0,5,5"}},
       WindowRec{std::nullopt, 13, 0}},
      {"float layer with an exact value",
       {{"pid", 14}, {"layer", 25.0}},
       WindowRec{std::nullopt, 14, 25}},
      {"negative layer", {{"pid", 15}, {"layer", -20}}, WindowRec{std::nullopt, 15, -20}},
      {"no layer", {{"pid", 20}}, std::nullopt},
      {"no owner", {{"layer", 0}}, std::nullopt},
      {"layer as text", {{"pid", 21}, {"layer", "0"}}, std::nullopt},
      {"fractional pid", {{"pid", 21.5}, {"layer", 0}}, std::nullopt},
      {"pid past 64 bits", {{"pid", 18446744073709551615ULL}, {"layer", 0}}, std::nullopt},
      {"not a dictionary", json::array({1, 2}), std::nullopt},
  };
  for (const auto& [label, entry, expected] : cases) {
    // Each entry is parsed alone, so the size of the result tells whether it was kept.
    auto windows = parse_window_list({entry});
    if (expected) {
      ASSERT_EQ(windows.size(), 1u) << label;
      EXPECT_EQ(windows[0], *expected) << label;
    } else {
      EXPECT_TRUE(windows.empty()) << label;
    }
  }
}

// The junk between two good windows must vanish without disturbing their order, as later grouping
// relies on front to back.
TEST(WindowList, ReadsTheWindowServerInOrderAndIsEmptyWithoutAList) {
  auto mac =
      simulated_mac({{"windows", {window(3, 0, 0, 0, 1, 1), "junk", window(4, 24, 0, 0, 9, 1)}}});
  auto windows = window_list(mac->windows());
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].pid, 3);
  EXPECT_EQ(windows[1].layer, 24);
  EXPECT_TRUE(window_list(simulated_mac({{"windows", nullptr}})->windows()).empty());
}

// An ordered_json keeps insertion order, whereas plain json would sort the keys as h, w, x, y. The
// values are doubles, so -2 prints as -2.0.
TEST(Rect, SerializesXYWHInThisOrder) {
  nlohmann::ordered_json out = Rect{1.5, -2, 30, 40};
  EXPECT_EQ(out.dump(), R"({"x":1.5,"y":-2.0,"w":30.0,"h":40.0})");
}

// Fixes the displays and running apps, so each test below varies only the windows and, where
// needed, the process to leave out.
class AppsByDisplay : public ::testing::Test {
 protected:
  // Windows are tied to apps by pid alone. The list includes one name under two bundle ids and one
  // app with no name, and it has no pid 80, so that number stands for an owner that is not
  // running.
  json apps = {{{"name", "Safari"}, {"bundle_id", "com.apple.Safari"}, {"pid", 30}},
               {{"name", "Notes"}, {"bundle_id", "com.apple.Notes"}, {"pid", 40}},
               {{"name", "Olvy OS"}, {"bundle_id", "com.vezira.app"}, {"pid", 50}},
               {{"name", "Olvy OS"}, {"bundle_id", "com.vezira.dev"}, {"pid", 51}},
               {{"bundle_id", "com.example.nameless"}, {"pid", 60}},
               {{"name", "Mail"}, {"bundle_id", "com.apple.mail"}, {"pid", 70}}};
  // The displays meet at x = 1000, which makes window splits easy to work out.
  json two_displays = {display(1, 0, 0, 1000, 800, true), display(2, 1000, 0, 1000, 800)};

  // Reduces the result to app names, with one inner list per display from left to right. The
  // default leave_out of 99 matches none of the apps above.
  std::vector<std::vector<std::string>> names_per_display(const json& windows,
                                                          std::int64_t leave_out = 99) {
    auto mac = simulated_mac({{"displays", two_displays}, {"apps", apps}, {"windows", windows}});
    std::vector<std::vector<std::string>> names;
    for (const auto& [info, listed] :
         apps_by_display(mac->displays(), mac->windows(), mac->running_applications(), leave_out)) {
      // Added before any names, so a display without apps still shows up as an empty list.
      names.emplace_back();
      for (const auto& app : listed) names.back().push_back(app.name);
    }
    return names;
  }
};

// The first window spans 500 to 1500, leaving 500 points on each display, and the tie goes left.
// The second spans 600 to 1600, with 400 on the left and 600 on the right, so it goes right.
TEST_F(AppsByDisplay, PutsAWindowOnTheDisplayHoldingMostOfItAndTheLeftOneOnATie) {
  EXPECT_EQ(names_per_display(json::array({window(30, 0, 500, 0, 1000, 100)})),
            (std::vector<std::vector<std::string>>{{"Safari"}, {}}));
  EXPECT_EQ(names_per_display(json::array({window(30, 0, 600, 0, 1000, 100)})),
            (std::vector<std::vector<std::string>>{{}, {"Safari"}}));
}

// A single window belongs to one display, but an app can appear on several. Notes is in front and
// listed once on the left despite two windows there, and its window at 1200 adds it on the right.
TEST_F(AppsByDisplay, ListsAppsFrontToBackOnceEachAndUnderEveryDisplayHoldingOne) {
  auto names =
      names_per_display({window(40, 0, 10, 10, 100, 100), window(30, 0, 20, 20, 100, 100),
                         window(40, 0, 30, 30, 100, 100), window(40, 0, 1200, 10, 100, 100)});
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"Notes", "Safari"}, {"Notes"}}));
}

// Each window would add a name or be miscounted if its own rule were dropped, so one slip shows up
// in the result. The zero-width window starts exactly at the second display's edge and has no area
// to share, so it lands on neither.
TEST_F(AppsByDisplay, CountsNeitherOddLayersNorUnknownBoundsNorExcludedOwnOrUnnamedOwners) {
  auto names = names_per_display({{{"pid", 30}, {"layer", 0}},          // bounds unknown
                                  window(30, 24, 0, 0, 1000, 24),       // menu bar
                                  window(30, 3, 0, 0, 100, 100),        // floating layer
                                  window(70, 0, 0, 0, 100, 100),        // the excluded process
                                  window(50, 0, 0, 0, 100, 100),        // this app
                                  window(51, 0, 0, 0, 100, 100),        // this app, another build
                                  window(60, 0, 0, 0, 100, 100),        // owner without a name
                                  window(80, 0, 0, 0, 100, 100),        // owner not running
                                  window(30, 0, 5000, 5000, 100, 100),  // on no display
                                  window(30, 0, 1000, 0, 0, 100)},      // zero width
                                 70);
  // Both displays are still reported, just with nothing on them.
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{}, {}}));
}

// A window and its running owner are present, so the empty result comes only from there being no
// display to list them under.
TEST_F(AppsByDisplay, IsEmptyWithoutDisplays) {
  auto mac = simulated_mac({{"apps", apps}, {"windows", {window(30, 0, 0, 0, 10, 10)}}});
  EXPECT_TRUE(
      apps_by_display(mac->displays(), mac->windows(), mac->running_applications(), 0).empty());
}

}  // namespace
}  // namespace olvy_os::local::display_map
