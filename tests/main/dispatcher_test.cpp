/*
 * Drives the command dispatcher through a TestHost, giving a command name, JSON arguments, a
 * window label and a page origin, and comparing the answer or the exact error sentence. The first
 * tests pin the command table itself: its size, order, modes and lookup. The next ones cover name
 * matching and the reading of arguments, which runs in table order and stops at the first failure.
 * The last ones cover which windows and pages may call a command, with separate rules for the
 * app's own commands and for the "plugin:" shell commands, and the wrapper that lets one answer
 * through.
 */
#include "main/dispatcher.hpp"

#include <set>

#include <gtest/gtest.h>

#include "context/origin.hpp"
#include "main/command_table.hpp"
#include "main/shell_command_table.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::main {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// Turns either outcome into text. An unexpected success is wrapped in "<ok: ...>", so a comparison
// with an error sentence fails and shows what came back.
std::string error_of(const CommandResult& result) {
  return result.has_value() ? "<ok: " + result->dump() + ">" : result.error();
}

TEST(CommandTable, HoldsEveryCommandOnceWithItsMode) {
  std::set<std::string_view> names;
  int sync = 0, async = 0, blocking = 0, gated = 0;
  for (const auto& command : command_table()) {
    // insert reports false for a name already in the set, which is how a duplicate row is caught.
    EXPECT_TRUE(names.insert(command.name).second) << "duplicate " << command.name;
    EXPECT_NE(command.run, nullptr) << command.name;
    // The bounds match real names: "open_file" has 9 characters and
    // "local_open_screen_recording_settings" has 36. A shorter or longer new command needs these
    // numbers changed.
    EXPECT_GE(command.name.size(), 9u) << command.name;
    EXPECT_LE(command.name.size(), 36u) << command.name;
    // Compares addresses, so the lookup must return the table's own row, not a copy or another row
    // of the same name.
    EXPECT_EQ(find_command(command.name), &command) << command.name;
    switch (command.mode) {
      case command::Mode::sync:
        ++sync;
        break;
      case command::Mode::async:
        ++async;
        break;
      case command::Mode::blocking:
        ++blocking;
        break;
      case command::Mode::gate_then_blocking:
        ++gated;
        break;
    }
  }
  // The four modes add up to the total: 58 + 32 + 27 + 14 = 131. Adding a command or changing its
  // mode means updating these counts.
  EXPECT_EQ(names.size(), 131u);
  EXPECT_EQ(sync, 58);
  EXPECT_EQ(async, 32);
  EXPECT_EQ(blocking, 27);
  EXPECT_EQ(gated, 14);
}

TEST(CommandTable, KeepsTheRegisteredOrder) {
  auto table = command_table();
  EXPECT_EQ(table.front().name, "open_file");
  // Index 18 is the nineteenth row, so a command inserted or removed ahead of it fails here even
  // if the first and last rows stay put.
  EXPECT_EQ(table[18].name, "local_click_at");
  EXPECT_EQ(table.back().name, "keychain_get");
}

TEST(Dispatcher, AnswersEveryUnbuiltCommandWithItsArgumentErrorOrItsFixedSentence) {
  TestHost host;
  for (const auto& command : command_table()) {
    // Rows marked as built have real behaviour and are left to other tests.
    if (command.built) continue;
    auto result = host.call(std::string(command.name));
    ASSERT_FALSE(result.has_value()) << command.name;
    const std::string unbuilt = "`" + std::string(command.name) + "` is not available yet.";
    if (command.key_count == 0) {
      EXPECT_EQ(result.error(), unbuilt);
    } else {
      // Called without arguments, a command with a required key fails while its arguments are
      // read, before the fixed sentence is reached. If all its keys are optional, reading passes
      // and the fixed sentence comes back, so both answers are accepted.
      EXPECT_TRUE(result.error() == unbuilt || result.error().starts_with("invalid args `"))
          << command.name << ": " << result.error();
    }
  }
}

TEST(Dispatcher, RejectsNamesThatAreNotExactlyACommand) {
  TestHost host;
  // The names differ from real ones by case, a space at either end, a missing last letter or an
  // extra underscore. Matching is exact, with no trimming or folding, and the name is echoed
  // unchanged; the empty one leaves two spaces in the sentence.
  for (std::string name :
       {"Keychain_get", "keychain_GET", "keychain_get ", " keychain_get", "open_fil",
        "local_open_screen_recording_settings_", "", "plugin_window"}) {
    EXPECT_EQ(error_of(host.call(name)), "Command " + name + " not found") << name;
  }
}

TEST(Dispatcher, ReportsTheFirstMissingRequiredKey) {
  TestHost host;
  // "key" is present here, so the error moves on to "value". With no arguments at all, below,
  // "key" is reported, being read first.
  EXPECT_EQ(error_of(host.call("keychain_set", {{"key", "a"}})),
            "invalid args `value` for command `keychain_set`: command keychain_set missing "
            "required key value");
  EXPECT_EQ(error_of(host.call("keychain_set", json::object())),
            "invalid args `key` for command `keychain_set`: command keychain_set missing "
            "required key key");
}

TEST(Dispatcher, ReadsArgumentsInTableOrderAndStopsAtTheFirstFailure) {
  TestHost host;
  // monitor is read before nx; nx fails on its type before ny is looked at.
  EXPECT_EQ(error_of(host.call("local_click_at", {{"monitor", "left"}, {"nx", "0.5"}})),
            "invalid args `nx` for command `local_click_at`: invalid type: string \"0.5\", "
            "expected f64");
  // Both values have the wrong type, yet the error names monitor alone, since reading ends there.
  EXPECT_EQ(error_of(host.call("local_click_at", {{"monitor", 3}, {"nx", "0.5"}})),
            "invalid args `monitor` for command `local_click_at`: invalid type: integer `3`, "
            "expected a string");
}

TEST(Dispatcher, TreatsNullAsAbsentOnlyForOptionalArguments) {
  TestHost host;
  // "paused" is required, so null counts as a value of the wrong type and not as a missing key.
  EXPECT_EQ(error_of(host.call("set_watcher_paused", {{"paused", nullptr}})),
            "invalid args `paused` for command `set_watcher_paused`: invalid type: null, "
            "expected a boolean");
  auto started = host.call("local_watch_start", {{"intervalMs", nullptr}});
  ASSERT_TRUE(started.has_value()) << started.error();
  // A null interval gives the default of 1000, the same as leaving the key out.
  EXPECT_EQ((*started)["interval_ms"], 1000);
  ASSERT_TRUE(host.call("local_watch_stop").has_value());
  // A null monitor is no monitor: every display is captured.
  auto captured = host.call("local_capture_screen", {{"monitor", nullptr}});
  ASSERT_TRUE(captured.has_value()) << captured.error();
  EXPECT_EQ((*captured)["displays"].size(), 2u);
}

TEST(Dispatcher, IgnoresKeysTheCommandDoesNotRead) {
  TestHost host;
  // The misspelt key holds a text that would be a type error if it were read. The real one asks
  // for 10, which is raised to the smallest interval, 250.
  auto started = host.call("local_watch_start", {{"intervalMs", 10}, {"interval_ms", "x"}});
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_EQ((*started)["interval_ms"], 250);
  ASSERT_TRUE(host.call("local_watch_stop").has_value());
}

TEST(Dispatcher, ChecksIntegerRangesAndRefusesFractions) {
  struct Case {
    const char* label;
    const char* command;
    json args;
    std::string error;  // empty: reading passes
  };
  // These prefixes are the fixed start of each message, so the cases below spell out just the part
  // that depends on the value.
  const std::string u32 = "invalid args `width` for command `chromium_set_viewport`: ";
  const std::string u64 = "invalid args `intervalMs` for command `local_watch_start`: ";
  const std::string i64 = "invalid args `dy` for command `chromium_scroll`: ";
  const std::string bytes = "invalid args `bytes` for command `export_bytes_to_path`: ";
  const Case cases[] = {
      {"u32 max",
       "chromium_set_viewport",
       {{"handle", "c-1"}, {"width", 4294967295u}, {"height", 1}},
       ""},
      {"u32 too big",
       "chromium_set_viewport",
       {{"handle", "c-1"}, {"width", 4294967296u}, {"height", 1}},
       u32 + "invalid value: integer `4294967296`, expected u32"},
      {"u32 negative",
       "chromium_set_viewport",
       {{"handle", "c-1"}, {"width", -1}, {"height", 1}},
       u32 + "invalid value: integer `-1`, expected u32"},
      {"u32 fraction",
       "chromium_set_viewport",
       {{"handle", "c-1"}, {"width", 1.5}, {"height", 1}},
       u32 + "invalid type: floating point `1.5`, expected u32"},
      {"u64 max", "local_watch_start", {{"intervalMs", 18446744073709551615u}}, ""},
      {"u64 negative",
       "local_watch_start",
       {{"intervalMs", -5}},
       u64 + "invalid value: integer `-5`, expected u64"},
      {"u64 string",
       "local_watch_start",
       {{"intervalMs", "5"}},
       u64 + "invalid type: string \"5\", expected u64"},
      {"i64 min", "chromium_scroll", {{"handle", "c-1"}, {"dy", INT64_MIN}}, ""},
      {"i64 above max",
       "chromium_scroll",
       {{"handle", "c-1"}, {"dy", 9223372036854775808u}},
       i64 + "invalid value: integer `9223372036854775808`, expected i64"},
      // Read whole; the command then refuses the unknown token.
      {"bytes in range",
       "export_bytes_to_path",
       {{"bytes", {0, 255}}, {"targetPath", "/x"}, {"token", "t"}},
       "Invalid or expired export token"},
      {"byte above 255",
       "export_bytes_to_path",
       {{"bytes", {0, 256}}, {"targetPath", "/x"}, {"token", "t"}},
       bytes + "invalid value: integer `256`, expected u8"},
      {"bytes not a list",
       "export_bytes_to_path",
       {{"bytes", "AAE="}, {"targetPath", "/x"}, {"token", "t"}},
       bytes + "invalid type: string \"AAE=\", expected a sequence"},
      {"keys not texts",
       "chromium_press_keys",
       {{"handle", "c-1"}, {"keys", {"a", 1}}},
       "invalid args `keys` for command `chromium_press_keys`: invalid type: integer `1`, expected "
       "a string"},
  };
  // Read whole, the Chromium commands start the relay (on a free port) and
  // find no browser linked.
  const std::string not_linked =
      "No Chromium browser is linked yet. Install the Olvy OS browser extension and pair it with "
      "the 6-digit code the app shows, then try again.";
  // Declared before the host, so it is destroyed after it and the port setting stays in place for
  // as long as the host lives.
  olvy_os::testing::UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");
  TestHost host;
  for (const auto& c : cases) {
    // This is the one valid case that succeeds: the largest u64 is accepted as an argument and
    // then lowered to the longest interval, 10000. The watch is stopped again before the next
    // case.
    if (c.error.empty() && std::string(c.command) == "local_watch_start") {
      auto started = host.call(c.command, c.args);
      ASSERT_TRUE(started.has_value()) << c.label << ": " << started.error();
      EXPECT_EQ((*started)["interval_ms"], 10000) << c.label;
      ASSERT_TRUE(host.call("local_watch_stop").has_value());
      continue;
    }
    // An empty error means the arguments were read. The command then got as far as looking for a
    // browser, and that later error is the proof.
    std::string expected = c.error.empty() ? not_linked : c.error;
    EXPECT_EQ(error_of(host.call(c.command, c.args)), expected) << c.label;
  }
}

TEST(Dispatcher, AcceptsOnlyTheAppsOwnPagesInMainAndDetachedWindows) {
  struct Case {
    const char* window;
    std::string origin;
    bool allowed;
  };
  const std::string own(context::app_origin);
  // Window and origin must both fit. Labels are compared with case, so "Main" is refused, and the
  // sign-in window is refused even on the app's own page. The last two rows fail on a foreign
  // origin.
  const Case cases[] = {
      {"main", own, true},
      {"detached-chat-1", own, true},
      {"oauth-github", own, false},
      {"Main", own, false},
      {"settings", own, false},
      {"main", "https://example.com", false},
      {"detached-1", "http://localhost:5173", false},
  };
  TestHost host;
  for (const auto& c : cases) {
    // This command needs no arguments and changes nothing, so the outcome depends on the caller
    // alone.
    auto result = host.call("local_watch_status", json::object(), c.window, c.origin);
    if (c.allowed) {
      ASSERT_TRUE(result.has_value()) << c.window << " " << c.origin << ": " << result.error();
      EXPECT_EQ((*result)["active"], false) << c.window << " " << c.origin;
    } else {
      EXPECT_EQ(error_of(result),
                "The command local_watch_status can only be called from Olvy OS's own pages.")
          << c.window << " " << c.origin;
    }
  }
}

// Checks the shell table in one direction: each row must be granted to the main window on the
// app's own page. The reverse need not hold, since a granted name may have no row, as
// "plugin:window|maximize" shows in the next test.
TEST(ShellCommandTable, HoldsEachShellCommandOnceAndOnlyGrantedNames) {
  std::set<std::string_view> names;
  const auto& ctx = TestHost::shared_context();
  for (const auto& command : shell_command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << "duplicate " << command.name;
    EXPECT_NE(command.run, nullptr) << command.name;
    EXPECT_EQ(find_shell_command(command.name), &command) << command.name;
    // A row the access list never grants could never run.
    EXPECT_TRUE(context::is_plugin_command_allowed(ctx, command.name, "main",
                                                   std::string(context::app_origin)))
        << command.name;
  }
  EXPECT_TRUE(names.contains("plugin:updater|check"));
  // One letter more than the real "plugin:app|version", so a lookup by prefix would wrongly find a
  // row.
  EXPECT_EQ(find_shell_command("plugin:app|versions"), nullptr);
}

TEST(Dispatcher, RunsAShellCommandOnlyWhereTheAccessListGrantsIt) {
  struct Case {
    const char* label;
    const char* name;
    const char* window;
    std::string origin;
    std::string expected;  // the answer, or the error sentence
  };
  const std::string own(context::app_origin);
  const std::string not_allowed = " is not allowed from this page.";
  // There are two different refusals. A name the access list does not grant to this window and
  // page is "not allowed", and an unknown group gets the same answer. A granted name without a
  // handler is "not available here". Unlike the app's own commands, the version is also answered
  // in the sign-in window, as long as it shows the app's own page.
  const Case cases[] = {
      {"main window, own page", "plugin:app|version", "main", own, "\"2.0.12\""},
      {"detached window", "plugin:app|version", "detached-chat-1", own, "\"2.0.12\""},
      {"sign-in window, own page", "plugin:app|version", "oauth-github-1", own, "\"2.0.12\""},
      {"sign-in window, remote page", "plugin:app|version", "oauth-github-1", "https://github.com",
       "Shell command plugin:app|version" + not_allowed},
      {"main window, remote page", "plugin:app|version", "main", "https://example.com",
       "Shell command plugin:app|version" + not_allowed},
      {"label differing in case", "plugin:app|version", "Main", own,
       "Shell command plugin:app|version" + not_allowed},
      {"file-system command", "plugin:fs|read_file", "main", own,
       "Shell command plugin:fs|read_file" + not_allowed},
      {"unknown group", "plugin:nothing|here", "main", own,
       "Shell command plugin:nothing|here" + not_allowed},
      {"granted, no handler yet", "plugin:window|maximize", "main", own,
       "Shell command plugin:window|maximize is not available here."},
  };
  TestHost host;
  for (const auto& c : cases) {
    auto result = host.call(c.name, json::object(), c.window, c.origin);
    // An answer is dumped as JSON, which is why the expected version carries its own quotes; an
    // error is plain text.
    std::string shown = result.has_value() ? result->dump() : result.error();
    EXPECT_EQ(shown, c.expected) << c.label;
  }
}

TEST(Dispatcher, RestartsOnlyWhenAGrantedPageAsks) {
  TestHost host;
  EXPECT_FALSE(host.call("plugin:process|restart", json::object(), "main", "https://example.com")
                   .has_value());
  // Looking at the counter as well as the error shows that the refused call had no effect.
  EXPECT_EQ(host.shell.restarts(), 0);
  EXPECT_TRUE(host.call("plugin:process|restart").has_value());
  EXPECT_EQ(host.shell.restarts(), 1);
}

TEST(AnswerOnce, DeliversTheFirstAnswerOnly) {
  TestHost host;
  std::vector<CommandResult> delivered;
  // Wraps the callback so that it runs for the first answer alone. The second value and the late
  // error are both dropped, so a command that answers twice cannot reach the page twice.
  Answer answer =
      answer_once(host.shell, [&](CommandResult r) { delivered.push_back(std::move(r)); });
  answer(json(1));
  answer(json(2));
  answer(std::unexpected(std::string("late")));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(*delivered.front(), json(1));
}

}  // namespace
}  // namespace olvy_os::main
