/*
 * Checks the application menu in two halves. The first builds the menu as plain data and compares
 * each submenu with an expected list of kinds, ids, labels, shortcuts and roles. The second
 * installs the menu in a headless shell, picks items by id and looks at what follows: events sent
 * to the pages, changes to the main window, or an address handed to the opener. The ids tie the
 * halves together, because the handler knows an item by its id alone.
 */
#include "main/menu.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_host.hpp"

namespace olvy_os::main {
namespace {

using shell::MenuItem;
using Kind = MenuItem::Kind;

// One expected entry: kind, id (own items), label, shortcut, role (standard items).
struct Expected {
  Kind kind;
  std::string id;
  // Left empty for standard items that set no label of their own, such as undo or copy; the role
  // then identifies them.
  std::string label;
  std::string accelerator;
  std::string role;
};

// Compares two lists position by position, so order matters as much as content. "where" names the
// submenu in failure messages.
void expect_items(const std::vector<MenuItem>& items, const std::vector<Expected>& expected,
                  const std::string& where) {
  // Stops before the loop would index past the shorter list. A fatal check returns from this
  // helper alone, so the calling test still goes on to its next submenu.
  ASSERT_EQ(items.size(), expected.size()) << where;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const auto& want = expected[i];
    std::string at = where + " item " + std::to_string(i);
    EXPECT_EQ(item.kind, want.kind) << at;
    EXPECT_EQ(item.id, want.id) << at;
    EXPECT_EQ(item.label, want.label) << at;
    EXPECT_EQ(item.accelerator, want.accelerator) << at;
    EXPECT_EQ(item.role, want.role) << at;
  }
}

TEST(AppMenu, HasSixSubmenusInOrderWithTheirLabelsAndShortcuts) {
  shell::Menu menu = build_app_menu();
  std::vector<std::string> labels;
  for (const auto& submenu : menu.submenus) {
    EXPECT_EQ(submenu.kind, Kind::submenu) << submenu.label;
    labels.push_back(submenu.label);
  }
  // Fatal because the code below indexes submenus 0 to 5 directly.
  ASSERT_EQ(labels,
            (std::vector<std::string>{"Olvy OS", "File", "Edit", "View", "Window", "Help"}));

  // A separator has nothing but its kind; an id, label or role on one is a failure.
  const Expected separator{Kind::separator, "", "", "", ""};
  expect_items(menu.submenus[0].children,
               {{Kind::item, "settings", "Settings\u2026", "CmdOrCtrl+,", ""},
                separator,
                {Kind::standard, "", "Quit Olvy OS", "", "quit"}},
               "Olvy OS");
  expect_items(menu.submenus[1].children,
               {{Kind::standard, "", "Close Window", "", "close_window"}}, "File");
  expect_items(menu.submenus[2].children,
               {{Kind::standard, "", "", "", "undo"},
                {Kind::standard, "", "", "", "redo"},
                separator,
                {Kind::standard, "", "", "", "cut"},
                {Kind::standard, "", "", "", "copy"},
                {Kind::standard, "", "", "", "paste"},
                {Kind::standard, "", "", "", "select_all"}},
               "Edit");
  const auto& view = menu.submenus[3].children;
  // View is taken apart by hand because its first entry is a submenu, and expect_items does not
  // look at children.
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(view[0].kind, Kind::submenu);
  EXPECT_EQ(view[0].label, "Zoom");
  expect_items(view[0].children,
               {{Kind::item, "zoom_50", "50%", "", ""},
                {Kind::item, "zoom_75", "75%", "", ""},
                {Kind::item, "zoom_90", "90%", "", ""},
                {Kind::item, "zoom_100", "100%", "", ""},
                {Kind::item, "zoom_110", "110%", "", ""},
                {Kind::item, "zoom_125", "125%", "", ""},
                {Kind::item, "zoom_150", "150%", "", ""},
                {Kind::item, "zoom_175", "175%", "", ""},
                {Kind::item, "zoom_200", "200%", "", ""},
                separator,
                {Kind::item, "zoom_reset", "Reset Zoom", "CmdOrCtrl+0", ""}},
               "View > Zoom");
  // Just the two entries after Zoom are passed, so "item 0" in a failure message means the second
  // entry of View.
  expect_items(
      {view[1], view[2]},
      {separator, {Kind::item, "toggle_fullscreen", "Toggle Fullscreen", "CmdOrCtrl+Shift+F", ""}},
      "View");
  expect_items(menu.submenus[4].children,
               {{Kind::standard, "", "", "", "minimize"},
                {Kind::item, "zoom_window", "Zoom", "", ""},
                separator,
                {Kind::standard, "", "", "", "bring_all_to_front"}},
               "Window");
  expect_items(menu.submenus[5].children, {{Kind::item, "help_support", "Olvy OS Support", "", ""}},
               "Help");
}

class MenuEvents : public ::testing::Test {
 protected:
  // host is a member and therefore ready before this body runs. The check is non-fatal because
  // GoogleTest's fatal ones cannot be used in a constructor.
  MenuEvents() { EXPECT_TRUE(install_app_menu(host.app).has_value()); }

  // Opens a window and returns the shell's own object, so a test can set its state directly and
  // see what a menu item changed. The reference must not be used once the window has been closed.
  shell::HeadlessWindow& open(const std::string& label) {
    shell::WindowConfig config;
    config.label = label;
    auto created = host.shell.create_window(config);
    EXPECT_TRUE(created.has_value());
    return *host.shell.headless_window(label);
  }

  // Picks the item as the user would and lets the events reach the pages.
  std::vector<shell::EmittedEvent> choose(std::string_view id) {
    // The shell keeps all events since the start, so the count taken here marks where the new ones
    // begin. If one event was recorded earlier, the result starts at index 1.
    auto before = host.shell.emitted().size();
    host.shell.choose_menu_item(id);
    // Without this the chosen item's events would still be waiting, and the result would miss
    // them.
    host.shell.run_pending();
    auto all = host.shell.emitted();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  testing::TestHost host;
};

TEST_F(MenuEvents, EachZoomItemSendsItsFactorAsTextToEveryWindow) {
  struct Row {
    std::string id;
    std::string factor;
  };
  const Row rows[] = {{"zoom_50", "0.5"},   {"zoom_75", "0.75"},  {"zoom_90", "0.9"},
                      {"zoom_100", "1.0"},  {"zoom_110", "1.1"},  {"zoom_125", "1.25"},
                      {"zoom_150", "1.5"},  {"zoom_175", "1.75"}, {"zoom_200", "2.0"},
                      {"zoom_reset", "1.0"}};
  for (const auto& row : rows) {
    auto events = choose(row.id);
    ASSERT_EQ(events.size(), 1u) << row.id;
    // An event without a target goes to every window.
    EXPECT_FALSE(events[0].target.has_value()) << row.id;
    EXPECT_EQ(events[0].event, "menu-zoom") << row.id;
    // The factor must be sent as text, "1.0" and not the number 1. Reading a number as a string
    // would throw, so the type is checked first.
    ASSERT_TRUE(events[0].payload.is_string()) << row.id << " sent " << events[0].payload.dump();
    EXPECT_EQ(events[0].payload.get<std::string>(), row.factor) << row.id;
  }
}

TEST_F(MenuEvents, SettingsAsksThePagesToNavigate) {
  auto events = choose("settings");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "menu-navigate");
  EXPECT_EQ(events[0].payload, nlohmann::ordered_json("settings"));
}

TEST_F(MenuEvents, ToggleFullscreenTwiceLeavesMainAsItWas) {
  // Starting from both states shows that the item flips the current value: false goes to true and
  // back, true goes to false and back.
  for (bool start : {false, true}) {
    auto& main = open("main");
    main.fullscreen = start;
    choose("toggle_fullscreen");
    EXPECT_EQ(main.fullscreen, !start) << "starting " << start;
    choose("toggle_fullscreen");
    EXPECT_EQ(main.fullscreen, start) << "starting " << start;
    // Closes main and lets the close take effect, so that the next round can open a new window
    // under the same label.
    main.close();
    host.shell.run_pending();
  }
}

TEST_F(MenuEvents, WindowZoomMaximizesAndRestoresMainNotTheFocusedPanel) {
  auto& main = open("main");
  auto& panel = open("detached-notes");
  // Focus is put on the panel on purpose: an item that acted on the focused window would maximize
  // the wrong one.
  panel.focused = true;
  choose("zoom_window");
  EXPECT_TRUE(main.maximized);
  EXPECT_FALSE(panel.maximized);
  choose("zoom_window");
  EXPECT_FALSE(main.maximized);
}

TEST_F(MenuEvents, WindowItemsDoNothingWhileMainIsClosed) {
  auto& panel = open("detached-notes");
  for (std::string_view id : {"toggle_fullscreen", "zoom_window"}) {
    // With main closed the items send no event and do not fall back to the panel that is open.
    EXPECT_TRUE(choose(id).empty()) << id;
    EXPECT_FALSE(panel.fullscreen) << id;
    EXPECT_FALSE(panel.maximized) << id;
  }
  // Picking the items must not have opened main either.
  EXPECT_EQ(host.shell.window("main"), nullptr);
}

TEST_F(MenuEvents, SupportOpensTheVendorsSupportPageOverTls) {
  choose("help_support");
  auto opened = host.shell.opened();
  ASSERT_EQ(opened.size(), 1u);
  const std::string& page = opened[0];
  // Pins the scheme and the end of the path but not the host, so the site can change without
  // touching this test.
  EXPECT_TRUE(page.starts_with("https://")) << page;
  EXPECT_TRUE(page.ends_with("/support")) << page;
}

TEST_F(MenuEvents, StandardAndUnknownItemsDoNothing) {
  auto& main = open("main");
  // Standard items carry a role and no id, so their names mean nothing to the handler. "ZOOM_75"
  // and "zoom_80" show that ids are matched whole and with case, not taken apart for a percentage.
  for (std::string_view id : {"quit", "copy", "minimize", "ZOOM_75", "zoom_80", ""}) {
    EXPECT_TRUE(choose(id).empty()) << "'" << id << "'";
  }
  EXPECT_TRUE(host.shell.opened().empty());
  EXPECT_FALSE(main.minimized);
  EXPECT_FALSE(main.fullscreen);
}

}  // namespace
}  // namespace olvy_os::main
