/*
 * Checks the simulated machine as a whole: displays, windows, screen captures, running and
 * installed apps, the opener, changes of state and the ways to construct it. Most tests build a
 * machine from an inline scenario, act through one of its interfaces and read the result back
 * through another, for instance activating an app and then looking at the window list and the
 * journal. Lists in a scenario are ordered, and many expectations rest on that: the window list
 * runs from front to back, and displays and bundles come back in the order given.
 */
#include "platform/sim/simulated_mac.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"

namespace olvy_os::platform {
namespace {

using nlohmann::json;
using olvy_os::testing::scenario_path;
using olvy_os::testing::simulated_mac;

// Builds the JSON form of a rectangle, used both to write scenarios and as the expected value
// after a window is moved.
json bounds(double x, double y, double w, double h) {
  return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// The (red, green, blue, alpha) of one pixel of a 32-bit capture.
std::array<int, 4> pixel(const DisplayImage& image, std::size_t x, std::size_t y) {
  // Bytes lie in the order blue, green, red, alpha, hence the swapped indices below. Rows are
  // stepped by bytes_per_row because they may end in padding: with 168 bytes per row, pixel (15,
  // 15) starts at 15 * 168 + 4 * 15 = 2580.
  const auto* p = image.data.data() + y * image.bytes_per_row + 4 * x;
  return {p[2], p[1], p[0], p[3]};
}

TEST(SimulatedDisplays, AnswersIdsInScenarioOrderUpToTheCapacity) {
  // The ids are unsorted and the main display is not the first, so neither sorting nor moving the
  // main display to the front would pass.
  auto mac = simulated_mac({{"displays",
                             {{{"id", 9}, {"bounds", bounds(100, 0, 10, 10)}},
                              {{"id", 4}, {"bounds", bounds(0, 0, 100, 50)}, {"main", true}},
                              {{"id", 6}, {"bounds", bounds(200, 0, 10, 10)}}}}});
  EXPECT_EQ(mac->displays().active_display_ids(16), (std::vector<DisplayId>{9, 4, 6}));
  // A capacity below the number of displays cuts the list short without an error.
  EXPECT_EQ(mac->displays().active_display_ids(2), (std::vector<DisplayId>{9, 4}));
  EXPECT_EQ(mac->displays().main_display_id(), 4u);
  EXPECT_EQ(mac->displays().display_bounds(4), (Rect{0, 0, 100, 50}));
  // An unknown id gives an empty rectangle, so a caller cannot tell from an error that the display
  // is gone.
  EXPECT_EQ(mac->displays().display_bounds(77), Rect{});
}

TEST(SimulatedDisplays, ReportsTheScenariosEnumerationErrorAndNoMainDisplay) {
  auto mac = simulated_mac(
      {{"displays", {{{"id", 1}, {"bounds", bounds(0, 0, 1, 1)}}}}, {"display_list_error", 1001}});
  ASSERT_FALSE(mac->displays().active_display_ids(16).has_value());
  EXPECT_EQ(mac->displays().active_display_ids(16).error(), 1001);
  // Display 1 exists in the scenario, but while the enumeration error is set there is no main
  // display either, which is reported as 0.
  EXPECT_EQ(mac->displays().main_display_id(), 0u);
}

TEST(SimulatedWindows, HandsOverTheRawEntriesOrNoListAtAll) {
  // The list holds a string and a window whose layer is text. Both pass through untouched, so
  // whoever reads the list has to cope with malformed entries.
  json windows = {{{"pid", 1}, {"layer", 0}}, "not a window", {{"layer", "top"}}};
  EXPECT_EQ(simulated_mac({{"windows", windows}})->windows().on_screen_windows(),
            windows.get<std::vector<json>>());
  // A null list means that the system gave no answer, which is kept apart from an empty list.
  EXPECT_EQ(simulated_mac({{"windows", nullptr}})->windows().on_screen_windows(), std::nullopt);
}

TEST(SimulatedCapture, PaintsTheFillThenWindowsBackToFrontAtTheDisplaysScale) {
  // At scale 2 the 20 by 10 point display becomes 40 by 20 pixels. A row takes 40 * 4 = 160 bytes
  // plus 8 of padding, so 168. Window bounds are in global points, so a window at (100, 50) starts
  // at pixel (0, 0). The third window covers the whole display but has no fill, so it leaves no
  // trace in the picture.
  auto mac = simulated_mac(
      {{"displays",
        {{{"id", 1},
          {"bounds", bounds(100, 50, 20, 10)},
          {"scale", 2},
          {"fill", "#102030"},
          {"row_padding", 8}}}},
       {"windows",
        {{{"pid", 1}, {"layer", 0}, {"bounds", bounds(100, 50, 5, 5)}, {"fill", "#FF0000"}},
         {{"pid", 2}, {"layer", 0}, {"bounds", bounds(100, 50, 10, 10)}, {"fill", "#00FF00"}},
         {{"pid", 3}, {"layer", 0}, {"bounds", bounds(0, 0, 500, 500)}}}}});
  auto image = mac->screen_capture().capture_display(1);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 40u);
  EXPECT_EQ(image->height, 20u);
  EXPECT_EQ(image->bits_per_pixel, 32u);
  EXPECT_EQ(image->bytes_per_row, 168u);
  EXPECT_EQ(image->data.size(), 168u * 20);
  // The front window is 5 points wide and high and covers pixels 0 to 9 each way; the one behind
  // it covers 0 to 19. Pixel (15, 15) is therefore outside the first and inside the second, and
  // column 39 is outside both.
  EXPECT_EQ(pixel(*image, 0, 0), (std::array{0xFF, 0, 0, 0xFF}));          // front window on top
  EXPECT_EQ(pixel(*image, 15, 15), (std::array{0, 0xFF, 0, 0xFF}));        // window behind it
  EXPECT_EQ(pixel(*image, 39, 19), (std::array{0x10, 0x20, 0x30, 0xFF}));  // the display's fill
}

TEST(SimulatedCapture, ImitatesEachWayACaptureCanFail) {
  struct Case {
    const char* mode;
    bool has_image;
    std::size_t bits_per_pixel;
    PixelAccess access;
    std::size_t data_size;
  };
  // The display has 10 by 10 pixels, so a full buffer is 10 * 10 * 4 = 400 bytes and the short one
  // holds half of that. Apart from no_image, each mode still returns an image, so a caller has to
  // look at the depth, the access and the data size before reading pixels. The 24-bit mode changes
  // the stated depth but not the buffer.
  for (auto [mode, has_image, bits, access, size] : {
           Case{"image", true, 32, PixelAccess::readable, 400},
           Case{"no_image", false, 0, PixelAccess::readable, 0},
           Case{"bits_per_pixel_24", true, 24, PixelAccess::readable, 400},
           Case{"no_data_provider", true, 32, PixelAccess::no_data_provider, 0},
           Case{"unreadable", true, 32, PixelAccess::unreadable, 0},
           Case{"short_buffer", true, 32, PixelAccess::readable, 200},
       }) {
    auto mac = simulated_mac(
        {{"displays", {{{"id", 1}, {"bounds", bounds(0, 0, 10, 10)}, {"capture", mode}}}}});
    auto image = mac->screen_capture().capture_display(1);
    ASSERT_EQ(image.has_value(), has_image) << mode;
    if (!image) continue;
    EXPECT_EQ(image->bits_per_pixel, bits) << mode;
    EXPECT_EQ(image->access, access) << mode;
    EXPECT_EQ(image->data.size(), size) << mode;
  }
  // A display that does not exist gives the same answer as a capture without an image.
  EXPECT_EQ(simulated_mac(json::object())->screen_capture().capture_display(1), std::nullopt);
}

TEST(SimulatedApplications, ListsAppsRawAndAnswersTheFrontOne) {
  auto mac = simulated_mac({{"apps",
                             {{{"pid", 7}, {"bundle_id", "x.nameless"}},
                              {{"pid", 8},
                               {"name", "Mail"},
                               {"bundle_id", "com.apple.mail"},
                               {"path", "/System/Applications/Mail.app"},
                               {"finished_launching", false}}}},
                            {"frontmost_pid", 8}});
  auto apps = mac->running_applications().running_applications();
  ASSERT_EQ(apps.size(), 2u);
  // Keys left out of the scenario stay empty instead of being filled in: no name and no path. An
  // app counts as finished launching unless the scenario says otherwise.
  EXPECT_EQ(apps[0], (RunningApplication{std::nullopt, "x.nameless", 7, true, std::nullopt}));
  EXPECT_EQ(
      mac->running_applications().frontmost_application(),
      (RunningApplication{"Mail", "com.apple.mail", 8, false, "/System/Applications/Mail.app"}));
  EXPECT_EQ(mac->running_applications().application_with_pid(7)->bundle_id, "x.nameless");
  EXPECT_EQ(mac->running_applications().application_with_pid(99), std::nullopt);
  mac->set_frontmost_pid(std::nullopt);
  EXPECT_EQ(mac->running_applications().frontmost_application(), std::nullopt);
}

TEST(SimulatedApplications, ActivationBringsTheAppAndItsWindowsForward) {
  // The "n" values play no part in the simulation; they tell the two windows of pid 1 apart after
  // the list is reordered.
  auto mac = simulated_mac(
      {{"apps",
        {{{"pid", 1}, {"name", "A"}}, {{"pid", 2}, {"name", "B"}, {"refuses_activation", true}}}},
       {"windows",
        {{{"pid", 2}, {"layer", 0}},
         {{"pid", 1}, {"layer", 0}, {"n", 1}},
         {{"pid", 1}, {"layer", 0}, {"n", 2}}}},
       {"frontmost_pid", 2}});
  EXPECT_TRUE(mac->running_applications().activate_application(1));
  EXPECT_EQ(mac->running_applications().frontmost_application()->pid, 1);
  // The windows of the activated app move to the front as a group and keep their order among
  // themselves: from 2, 1 (n 1), 1 (n 2) to 1 (n 1), 1 (n 2), 2.
  auto windows = *mac->windows().on_screen_windows();
  EXPECT_EQ(windows[0]["n"], 1);
  EXPECT_EQ(windows[1]["n"], 2);
  EXPECT_EQ(windows[2]["pid"], 2);
  // An app that refuses and a pid that is not running both give false, and neither adds to the
  // journal, so one entry remains.
  EXPECT_FALSE(mac->running_applications().activate_application(2));
  EXPECT_FALSE(mac->running_applications().activate_application(99));
  auto journal = mac->journal().entries();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].dump(), R"({"seq":1,"kind":"activate","pid":1})");
}

TEST(SimulatedApplications, KnowsItsOwnProcessFromTheScenario) {
  // Three sources are tried in turn. An explicit self_pid wins, even over a running app with the
  // bundle identifier used here; without it that app's pid is taken; with neither, the answer is
  // the pid of the real test process.
  EXPECT_EQ(
      simulated_mac({{"self_pid", 5}, {"apps", {{{"pid", 6}, {"bundle_id", "com.vezira.app"}}}}})
          ->running_applications()
          .own_pid(),
      5);
  EXPECT_EQ(simulated_mac({{"apps", {{{"pid", 6}, {"bundle_id", "com.vezira.app"}}}}})
                ->running_applications()
                .own_pid(),
            6);
  EXPECT_EQ(simulated_mac(json::object())->running_applications().own_pid(), ::getpid());
}

// Tool.app is known just as a running app, not as an installed one. NoIcon.app has no bundle
// identifier and a null icon, while Zed.app leaves the icon key out. The default browser's
// identifier differs in case from the installed bundle's.
class SimulatedInstalledApps : public ::testing::Test {
 protected:
  std::unique_ptr<SimulatedMac> mac =
      simulated_mac({{"installed",
                      {{{"path", "/Applications/Zed.app"}, {"bundle_id", "dev.zed.Zed"}},
                       {{"path", "/Applications/Arc.app"},
                        {"bundle_id", "company.thebrowser.Browser"},
                        {"icon", "#FF00AA"}},
                       {{"path", "/Applications/NoIcon.app"}, {"icon", nullptr}},
                       {{"path", "/System/Applications/Utilities/Terminal.app"},
                        {"bundle_id", "com.apple.Terminal"}}}},
                     {"apps",
                      {{{"pid", 3},
                        {"name", "Tool"},
                        {"path", "/Applications/Tool.app"},
                        {"bundle_id", "x.tool"}}}},
                     {"default_browser", "company.thebrowser.browser"}});
};

TEST_F(SimulatedInstalledApps, ListsAFoldersEntriesInScenarioOrder) {
  // The trailing slash makes no difference. Running apps with a path in the folder follow the
  // installed ones, which is why Tool.app comes last.
  EXPECT_EQ(mac->installed_apps().folder_entries("/Applications/"),
            (std::vector<std::string>{"/Applications/Zed.app", "/Applications/Arc.app",
                                      "/Applications/NoIcon.app", "/Applications/Tool.app"}));
  EXPECT_EQ(mac->installed_apps().folder_entries("/System/Applications/Utilities"),
            (std::vector<std::string>{"/System/Applications/Utilities/Terminal.app"}));
  // Nothing in the scenario lies in this folder, so it counts as missing and gives an error
  // instead of an empty list.
  auto missing = mac->installed_apps().folder_entries("/Users/me/Applications");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            "The folder /Users/me/Applications does not exist on the simulated Mac.");
}

TEST_F(SimulatedInstalledApps, LooksUpBundleIdsPathsAndTheDefaultBrowser) {
  EXPECT_EQ(mac->installed_apps().bundle_id_at("/Applications/Zed.app"), "dev.zed.Zed");
  EXPECT_EQ(mac->installed_apps().bundle_id_at("/Applications/Tool.app"), "x.tool");
  EXPECT_EQ(mac->installed_apps().bundle_id_at("/Applications/NoIcon.app"), std::nullopt);
  // Identifiers are matched without regard to case, here and for the default browser below, whose
  // identifier is resolved to a path.
  EXPECT_EQ(mac->installed_apps().application_path_for_bundle_id("COM.APPLE.TERMINAL"),
            "/System/Applications/Utilities/Terminal.app");
  EXPECT_EQ(mac->installed_apps().application_path_for_bundle_id("com.example.none"), std::nullopt);
  EXPECT_EQ(mac->installed_apps().default_web_browser_path(), "/Applications/Arc.app");
  // A null in a change clears the setting, whereas a key that is left out leaves its setting
  // alone.
  ASSERT_TRUE(mac->apply({{"default_browser", nullptr}}).has_value());
  EXPECT_EQ(mac->installed_apps().default_web_browser_path(), std::nullopt);
}

TEST_F(SimulatedInstalledApps, DrawsIconsInTheBundlesColour) {
  auto icon = mac->installed_apps().icon_bitmap("/Applications/Arc.app", 64);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 64u);
  EXPECT_EQ(icon->rgba.size(), 64u * 64 * 4);
  // The last four bytes are the bottom right pixel. Icons are in the order red, green, blue,
  // alpha, unlike the captures above, so #FF00AA appears here as written.
  EXPECT_EQ((std::vector<std::uint8_t>(icon->rgba.end() - 4, icon->rgba.end())),
            (std::vector<std::uint8_t>{0xFF, 0x00, 0xAA, 0xFF}));
  EXPECT_TRUE(mac->installed_apps()
                  .icon_bitmap("/Applications/Zed.app", 64)
                  .has_value());  // a generic icon
  // An icon set to null means that there is none, while a missing icon key gives the generic one.
  // A path without a bundle has no icon either.
  EXPECT_EQ(mac->installed_apps().icon_bitmap("/Applications/NoIcon.app", 64), std::nullopt);
  EXPECT_EQ(mac->installed_apps().icon_bitmap("/Applications/Nowhere.app", 64), std::nullopt);
}

TEST(SimulatedOpener, JournalsTargetsAndFailsThoseTheScenarioNames) {
  auto mac = simulated_mac(
      {{"open_failures", {{"/Users/me/gone.txt", "The file gone.txt does not exist."}}}});
  EXPECT_TRUE(
      mac->opener()
          .open("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")
          .has_value());
  // A target listed in open_failures returns the scenario's message and leaves no journal entry,
  // so the one entry below belongs to the first call.
  auto failed = mac->opener().open("/Users/me/gone.txt");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "The file gone.txt does not exist.");
  auto entries = mac->journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["target"],
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

TEST(SimulatedOpener, LaunchesAnInstalledAppAndBringsARunningOneForward) {
  auto mac = simulated_mac(
      {{"installed", {{{"path", "/Applications/Notes.app"}, {"bundle_id", "com.apple.Notes"}}}},
       {"apps",
        {{{"pid", 1200}, {"name", "Mail"}, {"path", "/Applications/Mail.app"}},
         {{"pid", 1300}, {"name", "Maps"}}}},
       {"windows", {{{"pid", 1300}, {"layer", 0}}, {{"pid", 1200}, {"layer", 0}}}}});
  // Notes is installed but not running, so opening its path starts it and puts it in front.
  ASSERT_TRUE(mac->opener().open("/Applications/Notes.app").has_value());
  auto launched = mac->running_applications().frontmost_application();
  ASSERT_TRUE(launched.has_value());
  // The scenario gives no name for the bundle, so the name comes from the file name without its
  // .app ending.
  EXPECT_EQ(launched->localized_name, "Notes");
  EXPECT_EQ(launched->bundle_id, "com.apple.Notes");
  // The new pid is one above the highest in use: 1300 + 1.
  EXPECT_EQ(launched->pid, 1301);

  // Mail already runs from this path, so no second process starts. It keeps pid 1200, and its
  // window moves from second place to first.
  ASSERT_TRUE(mac->opener().open("/Applications/Mail.app").has_value());
  EXPECT_EQ(mac->running_applications().frontmost_application()->pid, 1200);
  EXPECT_EQ((*mac->windows().on_screen_windows())[0]["pid"], 1200);

  std::vector<std::string> kinds;
  for (const auto& entry : mac->journal().entries()) kinds.push_back(entry["kind"]);
  // The request to open is journaled before its effect, which is a launch for the first app and an
  // activation for the second.
  EXPECT_EQ(kinds, (std::vector<std::string>{"open", "launch", "open", "activate"}));
}

TEST(SimulatedMacState, MovesWindowsAndQuitsApps) {
  auto mac =
      simulated_mac({{"apps", {{{"pid", 1}, {"name", "A"}}, {{"pid", 2}, {"name", "B"}}}},
                     {"windows", {{{"pid", 1}, {"layer", 0}}, {{"pid", 2}, {"layer", 0}}, "junk"}},
                     {"frontmost_pid", 1}});
  // The first argument is a position in the window list, not a pid: position 1 is the window of
  // pid 2.
  EXPECT_TRUE(mac->move_window(1, Rect{5, 6, 7, 8}));
  EXPECT_EQ((*mac->windows().on_screen_windows())[1]["bounds"], bounds(5, 6, 7, 8));
  // Position 2 holds the string "junk", which has no bounds to move, and position 9 is past the
  // end. Both are refused.
  EXPECT_FALSE(mac->move_window(2, Rect{}));
  EXPECT_FALSE(mac->move_window(9, Rect{}));

  mac->quit_app(1);
  EXPECT_EQ(mac->running_applications().running_applications().size(), 1u);
  // Of three entries just the window of pid 1 goes; the malformed one stays. The app that quit was
  // in front, and no other takes its place.
  EXPECT_EQ(mac->windows().on_screen_windows()->size(), 2u);
  EXPECT_EQ(mac->running_applications().frontmost_application(), std::nullopt);
}

TEST(SimulatedMacState, RejectsABadChangeWithoutChangingAnything) {
  auto mac = simulated_mac({{"secure_input", true}});
  // The change to secure_input is valid by itself but comes with a bad displays value. The whole
  // change is refused, so the old value must still be there afterwards.
  auto changed = mac->apply({{"secure_input", false}, {"displays", "two"}});
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), "The scenario's displays must be a list.");
  EXPECT_TRUE(mac->secure_input().secure_input_enabled());
}

TEST(SimulatedMacConstruction, ComesFromAFileOrTheBuiltInScenario) {
  auto from_file = SimulatedMac::from_file(scenario_path("three_monitors.json"));
  ASSERT_TRUE(from_file.has_value()) << from_file.error();
  EXPECT_EQ((*from_file)->displays().active_display_ids(16)->size(), 3u);
  EXPECT_FALSE(SimulatedMac::from_file("/nonexistent.json").has_value());

  ::unsetenv("OLVY_SCENARIO");
  // OLVY_SCENARIO is cleared first, so a value inherited from the shell cannot influence which
  // scenario is loaded. It stays cleared for the rest of this test process.
  auto built_in = SimulatedMac::from_environment();
  ASSERT_TRUE(built_in.has_value());
  EXPECT_EQ((*built_in)->displays().active_display_ids(16), (std::vector<DisplayId>{1, 2}));
  // The pid comes from the built-in scenario and not from the real process.
  EXPECT_EQ((*built_in)->running_applications().own_pid(), 302);
}

TEST(SimulatedMacConstruction, HandsOutOneBackendPerInterface) {
  auto mac = simulated_mac(json::object());
  ManualClock clock;
  Services services = mac->services(clock);
  // Addresses are compared, so an equal but separate backend would fail. The cast brings both
  // sides to the interface's type, which keeps the comparison right even for a backend with
  // several base classes, where a base may sit at an offset.
  EXPECT_EQ(&services.displays, static_cast<Displays*>(&mac->displays()));
  EXPECT_EQ(&services.windows, static_cast<WindowList*>(&mac->windows()));
  EXPECT_EQ(&services.screen_capture, static_cast<ScreenCapture*>(&mac->screen_capture()));
  EXPECT_EQ(&services.running_applications,
            static_cast<RunningApplications*>(&mac->running_applications()));
  EXPECT_EQ(&services.installed_apps, static_cast<InstalledApps*>(&mac->installed_apps()));
  EXPECT_EQ(&services.accessibility, static_cast<Accessibility*>(&mac->accessibility()));
  EXPECT_EQ(&services.input, static_cast<InputPosting*>(&mac->input()));
  EXPECT_EQ(&services.secure_input, static_cast<SecureInput*>(&mac->secure_input()));
  EXPECT_EQ(&services.permissions, static_cast<Permissions*>(&mac->permissions()));
  EXPECT_EQ(&services.processes, static_cast<ProcessRunner*>(&mac->processes()));
  EXPECT_EQ(&services.opener, static_cast<Opener*>(&mac->opener()));
  // The clock is the caller's own object, held by reference, so it has to outlive the services.
  EXPECT_EQ(&services.clock, &clock);
}

}  // namespace
}  // namespace olvy_os::platform
