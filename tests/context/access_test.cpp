/*
 * Checks who may call the shell's plugin commands. The first test covers the wildcard matching of
 * window labels, the second the full decision, which needs a listed command, a matching window
 * label and a local page all at once. The last two take the default list itself, pinning its
 * content and then trying every entry against a wrong label and a remote page. A change to the
 * default list therefore has to be matched by the counts here.
 */
#include "context/access.hpp"

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace olvy_os::context::access {
namespace {

// The whole label must match, with case respected. A star takes any run of characters, even none,
// so "detached-*" accepts "detached-" but "oauth-*" refuses "oauth", which lacks the hyphen. A
// question mark takes exactly one character.
TEST(WindowPattern, MatchesShellStyleWildcards) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"detached-*", "detached-", true},
      {"detached-*", "detached-chat-olvy", true},
      {"detached-*", "Detached-chat", false},
      {"detached-*", "xdetached-chat", false},
      {"oauth-*", "oauth-gmail-1700000000000", true},
      {"oauth-*", "oauth", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*", "", true},
      {"?ain", "main", true},
      {"?ain", "ain", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, c.label), c.matches)
        << "pattern '" << c.pattern << "' against '" << c.label << "'";
  }
}

TEST(AccessDecision, FollowsWindowLabelOriginAndListedName) {
  const AccessList list = default_access_list();
  struct Case {
    const char* label;
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  // Most refused rows differ from an allowed one in a single respect, so a failure points at the
  // rule that broke. The "set_title2" row shows that command names are compared whole, not by
  // their beginning.
  const Case cases[] = {
      {"main window, local page", "plugin:window|set_title", "main", true, true},
      {"detached window", "plugin:window|set_title", "detached-chat-olvy", true, true},
      {"sign-in window", "plugin:window|set_title", "oauth-gmail-1700000000000", true, true},
      {"label differing in case", "plugin:window|set_title", "Main", true, false},
      {"other label", "plugin:window|set_title", "settings", true, false},
      {"empty label", "plugin:window|set_title", "", true, false},
      {"remote page in main", "plugin:window|set_title", "main", false, false},
      {"remote page in sign-in window", "plugin:shell|open", "oauth-x-1", false, false},
      {"unlisted command", "plugin:window|set_icon", "main", true, false},
      {"file-system group", "plugin:fs|read_file", "main", true, false},
      {"log group", "plugin:log|log", "main", true, false},
      {"window-state group", "plugin:window-state|save_window_state", "main", true, false},
      {"program's own command", "local_click_at", "main", true, false},
      {"name with a suffix", "plugin:window|set_title2", "main", true, false},
      {"updater check", "plugin:updater|check", "main", true, true},
      {"shell version", "plugin:app|shell_version", "detached-x", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plugin_command_allowed(list, c.command, c.window, c.local), c.allowed) << c.label;
  }
}

TEST(AccessList, GrantsTheShellCommandsByGroupAndNothingElse) {
  const AccessList list = default_access_list();
  std::map<std::string, int> per_group;
  for (const auto& command : list.commands) {
    ASSERT_TRUE(command.starts_with("plugin:")) << command;
    auto bar = command.find('|');
    ASSERT_NE(bar, std::string::npos) << command;
    // The prefix "plugin:" is 7 characters long. In "plugin:window|set_title" the bar is at 13, so
    // substr(7, 6) gives "window". The assertion above keeps a name without a bar from being
    // counted under a wrong group.
    ++per_group[command.substr(7, bar - 7)];
  }
  // The group counts add up to the 117 checked below; a new command changes both numbers.
  const std::map<std::string, int> expected = {
      {"app", 8},     {"dialog", 3},  {"event", 4},     {"image", 5}, {"menu", 22},
      {"path", 8},    {"process", 1}, {"resources", 1}, {"shell", 1}, {"tray", 12},
      {"updater", 4}, {"webview", 6}, {"window", 42}};
  EXPECT_EQ(per_group, expected);
  EXPECT_EQ(list.commands.size(), 117u);
  EXPECT_TRUE(std::ranges::is_sorted(list.commands));
  // adjacent_find sees only equal neighbours, so it finds every duplicate only because the list is
  // sorted.
  EXPECT_EQ(std::ranges::adjacent_find(list.commands), list.commands.end()) << "duplicate entry";
  EXPECT_EQ(list.window_patterns, (std::vector<std::string>{"main", "detached-*", "oauth-*"}));
  EXPECT_TRUE(list.local_origin_only);
}

TEST(AccessDecision, RefusesEveryListedCommandToAnUnlistedWindowAndARemotePage) {
  const AccessList list = default_access_list();
  for (const auto& command : list.commands) {
    // The allowed call comes first as a control: without it, a decision that refused everything
    // would pass the two checks below.
    EXPECT_TRUE(is_plugin_command_allowed(list, command, "main", true)) << command;
    EXPECT_FALSE(is_plugin_command_allowed(list, command, "MAIN", true)) << command;
    EXPECT_FALSE(is_plugin_command_allowed(list, command, "main", false)) << command;
  }
}

}  // namespace
}  // namespace olvy_os::context::access
