// The shell commands a page calls about its own window and the system
// opener, through the dispatcher as a page calls them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/origin.hpp"
#include "support/test_host.hpp"

namespace olvy_os::main {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// A command that succeeds without a value shows as "null", the JSON dump of its answer. Errors are
// shown as plain text, so one expected string can cover either outcome.
std::string shown(const command::CommandResult& result) {
  return result.has_value() ? result->dump() : result.error();
}

// A host with the main window and one detached panel open.
struct TwoWindows {
  TwoWindows() {
    EXPECT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "main"}).has_value());
    EXPECT_TRUE(
        host.shell.create_window(shell::WindowConfig{.label = "detached-chat-1"}).has_value());
  }
  TestHost host;
  // Looks the window up on each call and dereferences it directly, so the window must still be
  // open.
  shell::HeadlessWindow& main() { return *host.shell.headless_window("main"); }
  shell::HeadlessWindow& panel() { return *host.shell.headless_window("detached-chat-1"); }
};

TEST(PageZoom, SetsTheCallingWindowsZoomAndRefusesWhatIsNoZoom) {
  struct Case {
    const char* label;
    json value;
    std::string expected;  // the answer, or the error sentence
    double main_zoom;      // afterwards
  };
  // Zero has an accepted type but is refused for its value. In the refused rows the zoom
  // afterwards is 1.0, the starting value, so a rejected call leaves nothing behind.
  const Case cases[] = {
      {"a quarter up", 1.25, "null", 1.25},
      {"the smallest step", 0.5, "null", 0.5},
      {"zero", 0, "A page zoom must be a positive number, not 0.", 1.0},
      {"negative", -1.5, "A page zoom must be a positive number, not -1.5.", 1.0},
  };
  for (const auto& c : cases) {
    // Fresh windows for each row, since a zoom left over from the row before would hide a call
    // that did nothing.
    TwoWindows windows;
    // No window is named, so the call comes from main, and main's zoom is the one that changes.
    auto result = windows.host.call("plugin:webview|set_webview_zoom", {{"value", c.value}});
    EXPECT_EQ(shown(result), c.expected) << c.label;
    EXPECT_EQ(windows.main().zoom, c.main_zoom) << c.label;
    EXPECT_EQ(windows.panel().zoom, 1.0) << c.label << ": another window's zoom changed";
  }
}

TEST(PageZoom, ActsOnTheWindowThatCalledOnly) {
  TwoWindows windows;
  ASSERT_TRUE(
      windows.host.call("plugin:webview|set_webview_zoom", {{"value", 0.8}}, "detached-chat-1")
          .has_value());
  // Exact comparison works because the value is stored and read back without arithmetic.
  EXPECT_EQ(windows.panel().zoom, 0.8);
  EXPECT_EQ(windows.main().zoom, 1.0);
  // A page whose window has gone is told so.
  EXPECT_EQ(shown(windows.host.call("plugin:webview|set_webview_zoom", {{"value", 1.1}},
                                    "detached-gone-2")),
            "The window 'detached-gone-2' is not open any more.");
}

TEST(ScaleFactor, AnswersTheScaleOfTheCallingWindowsScreen) {
  TwoWindows windows;
  // The two windows get different scales, so an answer taken from the wrong window would show.
  windows.main().scale = 2.0;
  // The answer is a JSON floating-point number, so a whole scale still reads "2.0" and not "2".
  EXPECT_EQ(shown(windows.host.call("plugin:window|scale_factor")), "2.0");
  EXPECT_EQ(
      shown(windows.host.call("plugin:window|scale_factor", json::object(), "detached-chat-1")),
      "1.0");
  // A remote page in the main window is not answered at all.
  EXPECT_EQ(shown(windows.host.call("plugin:window|scale_factor", json::object(), "main",
                                    "https://example.com")),
            "Shell command plugin:window|scale_factor is not allowed from this page.");
}

TEST(ShellOpen, HandsOnlyWebMailAndTelephoneAddressesToTheOpener) {
  const std::string refused =
      "Only web, mail and telephone addresses can be opened; this one was refused.";
  struct Case {
    const char* address;
    std::string expected;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c", "null"},
      {"http://127.0.0.1:8420/x", "null"},
      {"mailto:help@example.com", "null"},
      {"tel:15550100", "null"},
      {"file:///etc/passwd", refused},
      {"/home/someone/.ssh/id_rsa", refused},
      {"javascript:alert(1)", refused},
      {"https://", refused},
      {"", refused},
  };
  TestHost host;
  std::vector<std::string> expected_opened;
  for (const auto& c : cases) {
    EXPECT_EQ(shown(host.call("plugin:shell|open", {{"path", c.address}})), c.expected)
        << c.address;
    // Collects the accepted addresses in the order of the calls. Comparing the whole list
    // afterwards shows that each was passed on once and unchanged, and that no refused one slipped
    // through.
    if (c.expected == "null") expected_opened.emplace_back(c.address);
  }
  EXPECT_EQ(host.shell.opened(), expected_opened);
}

TEST(ShellOpen, OpensNothingForARemotePageOrAWindowOutsideTheList) {
  TestHost host;
  // The address itself is acceptable, so both refusals below come from the caller: first a foreign
  // page in main, then a window label that is not granted the command.
  const json args = {{"path", "https://example.com/"}};
  EXPECT_FALSE(host.call("plugin:shell|open", args, "main", "https://example.com").has_value());
  EXPECT_FALSE(host.call("plugin:shell|open", args, "some-other-window").has_value());
  EXPECT_TRUE(host.shell.opened().empty());
}

TEST(WindowGeometryEvents, ReachTheMovedOrResizedWindowsPageOnly) {
  TwoWindows windows;
  windows.host.shell.move_window("main", 40, 60);
  windows.host.shell.resize_window("detached-chat-1", 800, 600);
  // Moving a window that does not exist is ignored: three calls, but two events are expected.
  windows.host.shell.move_window("no-such-window", 1, 2);
  // The events are delivered here; reading the list earlier could miss them.
  windows.host.shell.run_pending();
  std::vector<std::string> seen;
  for (const auto& event : windows.host.shell.emitted()) {
    // An event without a target is written as "<every window>", so a broadcast in place of a
    // targeted event would break the comparison.
    seen.push_back(event.target.value_or("<every window>") + " " + event.event + " " +
                   event.payload.dump());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(main shell:moved {"x":40,"y":60})",
                      R"(detached-chat-1 shell:resized {"width":800,"height":600})",
                  }));
}

}  // namespace
}  // namespace olvy_os::main
