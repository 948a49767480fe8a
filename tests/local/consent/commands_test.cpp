/*
 * Checks what the grant, list and revoke commands accept, answer and refuse when given names as a
 * person might type them. A test sends a call through TestHost and compares the JSON or the
 * sentence that comes back, then often lists the grants to see what was really stored. Some tests
 * also go past the commands: they call check_app with a CodesignVerifier on the same simulated
 * machine, or replace a running application between two calls.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "local/consent/app_grants.hpp"
#include "platform/sim/scenario.hpp"
#include "support/build_paths.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "workspace/workspace_env.hpp"

// The grant commands called as the machine pane calls them, through the
// dispatcher, on a simulated Mac whose `mdfind` and `codesign` answer from
// the scenario.
namespace olvy_os::local::consent {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;
using workspace::testing::WorkspaceEnv;

platform::Scenario grants_scenario() {
  auto scenario = platform::load_scenario_file(std::string(OLVY_SOURCE_DIR) +
                                               "/tests/scenarios/app_grants.json");
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A scenario that
  // fails to load is reported here, and an empty one stands in for it.
  EXPECT_TRUE(scenario.has_value()) << scenario.error();
  return scenario.value_or(platform::Scenario{});
}

class GrantCommands : public ::testing::Test {
 protected:
  command::CommandResult grant(const std::string& app) {
    return host.call("local_grant_app", {{"app", app}});
  }
  json listed() {
    auto list = host.call("local_list_app_grants");
    EXPECT_TRUE(list.has_value()) << list.error();
    // The dispatcher answers with ordered JSON. Printing and parsing it again gives plain JSON,
    // whose comparison ignores the order of keys.
    return json::parse(list.value_or(nlohmann::ordered_json::array()).dump());
  }

  // Declared before host, so the environment is in place when the host is built and is taken down
  // after it.
  WorkspaceEnv env;
  TestHost host{grants_scenario()};
};

TEST_F(GrantCommands, GrantListAndRevokeARunningApplication) {
  // The spaces are trimmed, and the rest matches part of "Pixel Studio" without regard to case.
  auto granted = grant("  pixel ");
  ASSERT_TRUE(granted.has_value()) << granted.error();
  // The stamp comes from the real clock, so the test checks that it is all digits and then splices
  // it into the expected text. Comparing the printed form also fixes the order of the keys.
  const std::string stamp = (*granted)["granted_at"].get<std::string>();
  EXPECT_FALSE(stamp.empty());
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  EXPECT_EQ(granted->dump(), R"({"bundle_id":"com.example.PixelStudio","team_id":"PXS7K2M9QA",)"
                             R"("display_name":"Pixel Studio","granted_at":")" +
                                 stamp + "\"}");
  EXPECT_EQ(listed(), json::array({json::parse(granted->dump())}));

  auto revoked = host.call("local_revoke_app", {{"bundleId", "COM.EXAMPLE.PIXELSTUDIO"}});
  ASSERT_TRUE(revoked.has_value()) << revoked.error();
  EXPECT_EQ(*revoked, nullptr);
  EXPECT_EQ(listed(), json::array());
}

TEST_F(GrantCommands, RefusesWithTheSentenceOfEachFailure) {
  struct Case {
    const char* app;
    const char* error;
  };
  const Case cases[] = {
      {"", "No running app matches \"\"."},
      {"   ", "No running app matches \"\"."},
      {" Nothing Here ", "No running app matches \"Nothing Here\"."},
      {"helper", "That app has no bundle identifier, so it can't be allowed."},
      {"iTerm", "That application is on the safety block-list and can never be driven."},
      {"Patched Notes", "That application's code signature has changed since you allowed it."},
      {"homebrew", "That application's code signature has changed since you allowed it."},
  };
  // The name is trimmed before it is quoted, so three spaces are reported as "". The last two
  // applications were never granted, yet they get the sentence about a changed signature: it also
  // covers an application whose team cannot be established.
  for (const auto& c : cases) {
    auto result = grant(c.app);
    ASSERT_FALSE(result.has_value()) << c.app;
    EXPECT_EQ(result.error(), c.error) << c.app;
  }
  EXPECT_EQ(listed(), json::array());
}

TEST_F(GrantCommands, PinsTheTeamOfTheRunningCopy) {
  // Spotlight lists an installed copy with another team first.
  auto granted = grant("Sketchbook");
  ASSERT_TRUE(granted.has_value()) << granted.error();
  // Pinning the team of the first copy listed would tie the grant to an application other than the
  // one running.
  EXPECT_EQ((*granted)["team_id"], "SKB3N8W4TT");
}

TEST_F(GrantCommands, GrantingTheCalendarAsksForCalendarAccessOnce) {
  auto granted = grant("Calendar");
  ASSERT_TRUE(granted.has_value()) << granted.error();
  EXPECT_EQ((*granted)["team_id"], "apple-platform");
  // The second grant names the application by its bundle identifier, which the command accepts as
  // well as a display name.
  ASSERT_TRUE(grant("com.apple.iCal").has_value());
  // The scenario's prompt answers "authorized", so the second grant asks nothing.
  EXPECT_EQ(host.mac->journal().entries_of_kind("permission_request").size(), 1u);
  EXPECT_EQ(host.mac->permissions().calendar_status(), platform::authorization::authorized);
  ASSERT_TRUE(grant("Pixel Studio").has_value());
  EXPECT_EQ(host.mac->journal().entries_of_kind("permission_request").size(), 1u);
}

TEST_F(GrantCommands, AGrantStopsCheckingWhenTheTeamChangesUntilGrantedAgain) {
  ASSERT_TRUE(grant("Pixel Studio").has_value());
  // Built on the host's own processes, so its answers come from the same simulated Mac as the
  // commands' and follow the change applied below.
  CodesignVerifier verifier(host.machine.processes);
  ASSERT_TRUE(check_app(verifier, "com.example.PixelStudio").has_value());

  // The application is replaced by a copy signed by another team.
  ASSERT_TRUE(host.mac
                  ->apply({{"apps",
                            {{{"name", "Pixel Studio"},
                              {"bundle_id", "com.example.PixelStudio"},
                              {"pid", 801},
                              {"path", "/Applications/Pixel Studio.app"},
                              {"team", "OTHER12345"}}}}})
                  .has_value());
  // The record still holds the team from the first grant, while the verifier now reads OTHER12345.
  // The identifier is the same in both, so only the team reveals the replacement.
  auto checked = check_app(verifier, "com.example.PixelStudio");
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error(), refusal(RefusalKind::signature_changed));
  EXPECT_EQ(listed().size(), 1u) << "the grant stays, it just stops working";

  auto again = grant("Pixel Studio");
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ((*again)["team_id"], "OTHER12345");
  EXPECT_TRUE(check_app(verifier, "com.example.PixelStudio").has_value());
}

TEST_F(GrantCommands, RevokeNeedsItsKeyAndReportsAFailedWrite) {
  EXPECT_TRUE(host.call("local_revoke_app").error().starts_with("invalid args `bundleId`"));
  // The parent folder must exist before the plain file can be put where the store belongs. That
  // file then makes the write fail.
  std::filesystem::create_directories(env.config());
  olvy_os::testing::write_file(env.store(), "a file where the secure store belongs");
  auto revoked = host.call("local_revoke_app", {{"bundleId", "com.example.PixelStudio"}});
  ASSERT_FALSE(revoked.has_value());
  EXPECT_TRUE(revoked.error().ends_with("The app's grant was not removed.")) << revoked.error();
  // Listing still succeeds with the store unusable: it answers an empty list, not an error.
  EXPECT_EQ(listed(), json::array());
}

}  // namespace
}  // namespace olvy_os::local::consent
