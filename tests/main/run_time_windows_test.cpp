// The windows the interface opens at run time (detached panels, sign-in
// windows), their close requests, and events between windows, through the
// dispatcher as a page calls them.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "command/host_events.hpp"
#include "support/test_host.hpp"

namespace olvy_os::main {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

std::string shown(const command::CommandResult& result) {
  return result.has_value() ? result->dump() : result.error();
}

std::vector<std::string> events_seen(const shell::HeadlessShell& shell) {
  std::vector<std::string> seen;
  for (const auto& event : shell.emitted()) {
    seen.push_back(event.target.value_or("<every window>") + " " + event.event + " " +
                   event.payload.dump());
  }
  return seen;
}

struct MainWindow {
  MainWindow() {
    EXPECT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "main"}).has_value());
  }
  TestHost host;
};

TEST(CreateWebviewWindow, OpensPanelsAndSignInWindowsAsAsked) {
  MainWindow main;
  const json panel = {{"label", "detached-chat-a-b-c"},
                      {"url", "/detached/chat/a.b%20c"},
                      {"title", "Chat — Olvy OS"},
                      {"width", 420},
                      {"height", 650},
                      {"minWidth", 320},
                      {"minHeight", 200},
                      {"decorations", true},
                      {"visible", true},
                      {"focus", true}};
  ASSERT_EQ(shown(main.host.call("plugin:webview|create_webview_window", {{"options", panel}})),
            "null");
  const json sign_in = {{"label", "oauth-gmail-1700000000000"},
                        {"url", "https://auth.example.com/start?state=abc"},
                        {"title", "Connect gmail"},
                        {"width", 480},
                        {"height", 640},
                        {"x", 580},
                        {"y", 180},
                        {"resizable", false},
                        {"alwaysOnTop", true}};
  ASSERT_EQ(shown(main.host.call("plugin:webview|create_webview_window", {{"options", sign_in}},
                                 "detached-chat-a-b-c")),
            "null");

  const auto& p = main.host.shell.headless_window("detached-chat-a-b-c")->config();
  EXPECT_EQ(p.url, "/detached/chat/a.b%20c");
  EXPECT_EQ(p.title, "Chat — Olvy OS");
  EXPECT_EQ(std::tie(p.width, p.height, p.min_width, p.min_height),
            std::make_tuple(420, 650, 320, 200));
  EXPECT_FALSE(p.x.has_value());
  EXPECT_TRUE(p.resizable);
  EXPECT_FALSE(p.always_on_top);
  EXPECT_EQ(p.additional_browser_args, context::additional_browser_args);
  const auto& s = main.host.shell.headless_window("oauth-gmail-1700000000000")->config();
  EXPECT_EQ(std::tie(s.width, s.height, s.x, s.y), std::make_tuple(480, 640, 580, 180));
  EXPECT_FALSE(s.resizable);
  EXPECT_TRUE(s.always_on_top);
  EXPECT_EQ(s.additional_browser_args, context::additional_browser_args);
  EXPECT_EQ(shown(main.host.call("plugin:window|get_all_windows")),
            R"(["detached-chat-a-b-c","main","oauth-gmail-1700000000000"])");
}

TEST(CreateWebviewWindow, RefusesLabelsAndAddressesOutsideTheirKind) {
  const std::string bad_label =
      "A window the interface opens is labelled \"detached-\" or \"oauth-\" and a name of "
      "letters, digits, \"-\" and \"_\".";
  const std::string not_app = "A detached panel shows a page of Olvy OS only.";
  const std::string not_sign_in =
      "A sign-in window shows an http or https address without a user name or password.";
  struct Case {
    const char* label;
    const char* url;
    std::string expected;
  };
  const Case cases[] = {
      {"main", "/", bad_label},
      {"settings", "/", bad_label},
      {"detached-", "/", bad_label},
      {"detached-chat-a.b", "/detached/chat/a.b", bad_label},
      {"detached-chat-x", "https://example.com/", not_app},
      {"detached-chat-x", "//example.com/x", not_app},
      {"detached-chat-x", "javascript:alert(1)", not_app},
      {"oauth-gmail-1", "/detached/chat/x", not_sign_in},
      {"oauth-gmail-1", "https://user:pass@auth.example.com/", not_sign_in},
      {"oauth-gmail-1", "https://user@auth.example.com/", not_sign_in},
      {"oauth-gmail-1", "file:///etc/passwd", not_sign_in},
      {"oauth-gmail-1", "https:///nohost", not_sign_in},
      {"oauth-gmail-1", "https://auth.example.com/ x", not_sign_in},
  };
  for (const auto& c : cases) {
    MainWindow main;
    EXPECT_EQ(shown(main.host.call("plugin:webview|create_webview_window",
                                   {{"options", {{"label", c.label}, {"url", c.url}}}})),
              c.expected)
        << c.label << " " << c.url;
    EXPECT_EQ(main.host.shell.window_labels(), std::vector<std::string>{"main"}) << c.url;
  }
  MainWindow main;
  EXPECT_EQ(
      shown(main.host.call("plugin:webview|create_webview_window",
                           {{"options", {{"label", "detached-x"}, {"url", "/"}, {"width", -5}}}})),
      "A window's width must be between 1 and 16384 pixels, not -5.");
  ASSERT_EQ(shown(main.host.call("plugin:webview|create_webview_window",
                                 {{"options", {{"label", "detached-x"}, {"url", "/"}}}})),
            "null");
  EXPECT_EQ(shown(main.host.call("plugin:webview|create_webview_window",
                                 {{"options", {{"label", "detached-x"}, {"url", "/"}}}})),
            "A window labelled 'detached-x' already exists.");
}

TEST(WindowCommands, ActOnTheNamedWindowElseTheCallersAndReportDestruction) {
  MainWindow main;
  ASSERT_TRUE(
      main.host
          .call("plugin:webview|create_webview_window", {{"options",
                                                          {{"label", "oauth-slack-5"},
                                                           {"url", "https://auth.example.com/"},
                                                           {"title", "Connect slack"},
                                                           {"width", 480},
                                                           {"height", 640},
                                                           {"x", 100},
                                                           {"y", 50}}}})
          .has_value());
  main.host.shell.headless_window("oauth-slack-5")->scale = 2.0;
  EXPECT_EQ(shown(main.host.call("plugin:window|outer_position", {{"label", "oauth-slack-5"}})),
            R"({"x":200,"y":100})");
  EXPECT_EQ(shown(main.host.call("plugin:window|outer_size", {{"label", "oauth-slack-5"}})),
            R"({"width":960,"height":1280})");
  EXPECT_EQ(shown(main.host.call("plugin:window|title", {{"label", "oauth-slack-5"}})),
            R"("Connect slack")");
  ASSERT_TRUE(main.host.call("plugin:window|set_title", {{"title", "Olvy OS — main"}}).has_value());
  EXPECT_EQ(main.host.shell.window("main")->title(), "Olvy OS — main");

  ASSERT_EQ(shown(main.host.call("plugin:window|destroy", {{"label", "oauth-slack-5"}})), "null");
  main.host.shell.run_pending();
  EXPECT_EQ(main.host.shell.window_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(
      events_seen(main.host.shell),
      std::vector<std::string>{R"(<every window> shell:destroyed {"label":"oauth-slack-5"})"});
  EXPECT_EQ(shown(main.host.call("plugin:window|destroy", {{"label", "oauth-slack-5"}})),
            "The window 'oauth-slack-5' is not open any more.");
}

TEST(CloseRequests, GoToAListeningPageAndOtherwiseCloseTheWindow) {
  struct Case {
    const char* name;
    bool listens;
    bool page_replaced;
    bool stays;
  };
  const Case cases[] = {
      {"no listener: closes as before", false, false, false},
      {"listening page: told, window stays", true, false, true},
      {"replaced page: the new one did not ask", true, true, false},
  };
  for (const auto& c : cases) {
    MainWindow main;
    ASSERT_TRUE(
        main.host.shell.create_window(shell::WindowConfig{.label = "detached-chat-x"}).has_value());
    if (c.listens) {
      auto listened = main.host.call("plugin:event|listen", {{"event", "shell:close-requested"}},
                                     "detached-chat-x");
      ASSERT_TRUE(listened.has_value() && listened->is_number_unsigned()) << c.name;
    }
    if (c.page_replaced) main.host.shell.headless_window("detached-chat-x")->replace_page();
    // The window's own close control, as the user would use it.
    main.host.shell.window("detached-chat-x")->close();
    main.host.shell.run_pending();
    EXPECT_EQ(main.host.shell.window("detached-chat-x") != nullptr, c.stays) << c.name;
    EXPECT_EQ(events_seen(main.host.shell),
              std::vector<std::string>{
                  c.stays ? "detached-chat-x shell:close-requested {}"
                          : R"(<every window> shell:destroyed {"label":"detached-chat-x"})"})
        << c.name;
  }
}

TEST(CloseRequests, TheCloseCommandIsTheSameRequestAndDestroyNeverAsks) {
  MainWindow main;
  ASSERT_TRUE(
      main.host.shell.create_window(shell::WindowConfig{.label = "detached-chat-x"}).has_value());
  ASSERT_TRUE(
      main.host.call("plugin:event|listen", {{"event", "shell:close-requested"}}, "detached-chat-x")
          .has_value());
  ASSERT_EQ(shown(main.host.call("plugin:window|close", json::object(), "detached-chat-x")),
            "null");
  main.host.shell.run_pending();
  ASSERT_NE(main.host.shell.window("detached-chat-x"), nullptr);
  // A listener in main takes main's requests, not the panel's.
  ASSERT_EQ(shown(main.host.call("plugin:window|destroy", json::object(), "detached-chat-x")),
            "null");
  main.host.shell.run_pending();
  EXPECT_EQ(main.host.shell.window("detached-chat-x"), nullptr);
  EXPECT_EQ(events_seen(main.host.shell),
            (std::vector<std::string>{
                "detached-chat-x shell:close-requested {}",
                R"(<every window> shell:destroyed {"label":"detached-chat-x"})",
            }));
}

TEST(EmitTo, ReachesTheTargetAndRefusesTheShellsOwnEvents) {
  MainWindow main;
  ASSERT_EQ(shown(main.host.call("plugin:event|emit_to",
                                 {{"target", "main"},
                                  {"event", "xwin:notify"},
                                  {"payload", {{"action", "push"}, {"args", json::array({1})}}}},
                                 "detached-chat-x")),
            "null");
  EXPECT_EQ(
      shown(main.host.call(
          "plugin:event|emit_to",
          {{"target", "main"}, {"event", "shell:destroyed"}, {"payload", {{"label", "main"}}}},
          "detached-chat-x")),
      "The event shell:destroyed is sent by the shell only.");
  EXPECT_FALSE(main.host
                   .call("plugin:event|emit_to",
                         {{"target", "main"}, {"event", "bad name\n"}, {"payload", json::object()}})
                   .has_value());
  // A sign-in window's page is not the app's: it reaches nothing.
  EXPECT_FALSE(
      main.host
          .call("plugin:event|emit_to",
                {{"target", "main"}, {"event", "xwin:notify"}, {"payload", json::object()}},
                "oauth-gmail-1", "https://auth.example.com")
          .has_value());
  main.host.shell.run_pending();
  EXPECT_EQ(events_seen(main.host.shell),
            std::vector<std::string>{R"(main xwin:notify {"action":"push","args":[1]})"});
}

TEST(EmitTo, RefusesEveryEventTheHostRaisesAndLetsThePagesOwnThrough) {
  MainWindow main;
  for (std::string_view event : command::host_events::all) {
    EXPECT_EQ(
        shown(main.host.call(
            "plugin:event|emit_to",
            {{"target", "main"}, {"event", std::string(event)}, {"payload", {{"connected", true}}}},
            "detached-chat-x")),
        fmt::format("The event {} is raised by the host only; a page cannot send it.", event))
        << event;
  }
  // Near names are the page's own.
  for (const char* own : {"olvy-config-request", "olvy-grant-request-seen", "menu"}) {
    EXPECT_EQ(
        shown(main.host.call("plugin:event|emit_to",
                             {{"target", "main"}, {"event", own}, {"payload", json::object()}},
                             "detached-chat-x")),
        "null")
        << own;
  }
  main.host.shell.run_pending();
  EXPECT_EQ(events_seen(main.host.shell),
            (std::vector<std::string>{"main olvy-config-request {}",
                                      "main olvy-grant-request-seen {}", "main menu {}"}));
}

}  // namespace
}  // namespace olvy_os::main
