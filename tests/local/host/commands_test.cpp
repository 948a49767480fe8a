/*
 * Calls host commands by name on a TestHost and checks both the JSON answer and what the simulated
 * Mac wrote in its journal. A small scenario document sets the permission statuses and open
 * failures before the host is built, so the table tests make a fresh host per case and find only
 * that case's journal entries. The last test compares the platform records as exact text.
 */
#include "local/host/commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "local/calendar.hpp"
#include "local/mic.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"

// The calendar and microphone permission commands, the settings openers and
// the host's platform records, through the dispatcher on the simulated Mac.
namespace olvy_os::local::host {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// A scenario that does not parse is reported here but does not stop the test: EXPECT carries on
// and value_or falls back to a default Scenario. The error is read only when the check fails, when
// there is one to read.
olvy_os::platform::Scenario scenario(const json& document) {
  auto parsed = olvy_os::platform::parse_scenario(document);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return parsed.value_or(olvy_os::platform::Scenario{});
}

// Keeps journal order and repeats, so comparing the result with a one-item list also catches a
// second prompt.
std::vector<std::string> prompts(TestHost& host) {
  std::vector<std::string> out;
  for (const auto& e : host.mac->journal().entries()) {
    if (e["kind"] == "permission_request") out.push_back(e["permission"]);
  }
  return out;
}

TEST(PermissionStatusCommands, MapTheSystemStatusAndNeverPrompt) {
  // 3 authorized, 0 not asked; restricted, denied and write-only all read as refused.
  const std::pair<int, json> cases[] = {
      {3, true}, {0, nullptr}, {1, false}, {2, false}, {4, false}};
  for (const std::string permission : {"calendar", "microphone"}) {
    for (const auto& [status, answer] : cases) {
      TestHost host(scenario({{"permissions", {{permission, status}}}}));
      auto read = host.call(fmt::format("local_{}_status", permission));
      ASSERT_TRUE(read.has_value()) << permission << " " << status;
      // Not asked answers JSON null, which is a successful call and not the same as false; hence
      // has_value is checked first and the value compared after.
      EXPECT_EQ(*read, answer) << permission << " " << status;
      EXPECT_TRUE(prompts(host).empty()) << permission << " " << status;
    }
  }
}

TEST(PermissionRequestCommands, PromptOnlyWhenNeverAskedAndAnswerWithoutWaiting) {
  struct Case {
    int status;
    json answer;
    bool prompted;
  };
  // The user has not answered the prompt by the time the request returns.
  const Case cases[] = {{3, true, false}, {2, false, false}, {1, false, false}, {0, nullptr, true}};
  for (const std::string permission : {"calendar", "microphone"}) {
    for (const auto& c : cases) {
      TestHost host(scenario({{"permissions", {{permission, c.status}}}}));
      auto asked = host.call(fmt::format("local_{}_request", permission));
      ASSERT_TRUE(asked.has_value()) << permission << " " << c.status;
      EXPECT_EQ(*asked, c.answer) << permission << " " << c.status;
      // Status 0 must give exactly one prompt, for the permission asked about:
      // local_calendar_request prompts for "calendar" once. A refused or granted status must leave
      // the list empty.
      EXPECT_EQ(prompts(host),
                c.prompted ? std::vector<std::string>{permission} : std::vector<std::string>{})
          << permission << " " << c.status;
    }
  }
}

TEST(SettingsOpeners, OpenTheirPaneOrSayWhyNot) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"local_open_calendar_settings", calendar::calendar_pane},
      {"local_open_microphone_settings", mic::microphone_pane},
  };
  for (const auto& [name, pane] : cases) {
    TestHost host(scenario(json::object()));
    auto opened = host.call(name);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_TRUE(opened->is_null()) << name;
    const auto entries = host.mac->journal().entries();
    ASSERT_EQ(entries.size(), 1u) << name;
    EXPECT_EQ(entries[0]["target"], std::string(pane)) << name;

    // The failure is keyed by the pane itself, so it applies only if the command opens exactly
    // that pane; its text then ends the error message.
    TestHost failing(
        scenario({{"open_failures", {{std::string(pane), "open exited with status 1"}}}}));
    auto refused = failing.call(name);
    ASSERT_FALSE(refused.has_value()) << name;
    EXPECT_EQ(refused.error(), "Could not open System Settings: open exited with status 1");
    EXPECT_TRUE(failing.mac->journal().entries().empty()) << name;
  }
}

TEST(PlatformRecords, AreTheMacsWithTheBuildsArchitectureOnEveryCall) {
  TestHost host(scenario(json::object()));
  // Matched against dump(), so key order and spacing count as well as the values.
  const std::string capabilities =
      R"({"os":"macos","os_permissions":true,"see":true,"act":true,"vision":true,"watch":true,)"
      R"("browser_safari":true,"browser_chromium":true})";
  for (int call = 0; call < 2; ++call) {
    auto offered = host.call("local_platform_capabilities");
    ASSERT_TRUE(offered.has_value()) << offered.error();
    EXPECT_EQ(offered->dump(), capabilities);
    auto host_platform = host.call("host_platform");
    ASSERT_TRUE(host_platform.has_value()) << host_platform.error();
    // Built natively, so the build's processor is the one this test runs on.
    utsname machine{};
    ASSERT_EQ(uname(&machine), 0);
    // Doubled braces are fmt's escape for literal ones: on an arm64 machine the expected text is
    // {"os":"macos","arch":"arm64"}.
    EXPECT_EQ(host_platform->dump(),
              fmt::format(R"({{"os":"macos","arch":"{}"}})", std::string(machine.machine)));
  }
}

}  // namespace
}  // namespace olvy_os::local::host
