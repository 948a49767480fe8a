/*
 * Runs the accessibility status, request and settings commands through TestHost and compares the
 * returned value with what the simulator's journal and the log recorded. A JSON document fixes the
 * permissions, the answers to prompts and the failures to open, and scenario() parses it into the
 * state a host starts from. The journal gathers entries as calls are made, so the order of calls
 * and checks inside a test matters.
 */
#include "local/screen/commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "local/screen/settings.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// The Accessibility permission commands through the dispatcher, on the
// simulated Mac.
namespace olvy_os::local::screen {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// A document that does not parse records a test failure and yields a default Scenario, so the
// caller still gets a usable value. The message is evaluated when the check fails, which is when
// error() may be read.
platform::Scenario scenario(const json& document) {
  auto parsed = platform::parse_scenario(document);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return parsed.value_or(platform::Scenario{});
}

std::vector<std::string> request_lines(const olvy_os::testing::UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::local::screen][INFO] [machine] Accessibility requested") !=
        std::string::npos) {
      found.push_back(olvy_os::testing::log_message(line));
    }
  }
  return found;
}

// Journal entries of other kinds are skipped and the order is kept, so the result shows both how
// often and for which permission a prompt came up.
std::vector<std::string> prompts(TestHost& host) {
  std::vector<std::string> out;
  for (const auto& e : host.mac->journal().entries()) {
    if (e["kind"] == "permission_request") out.push_back(e["permission"]);
  }
  return out;
}

TEST(AccessibilityCommands, StatusNeverPromptsAndRequestPromptsOnlyWhenUntrusted) {
  struct Case {
    std::string what;
    json permissions;
    json prompt_answers;
    bool status;
    bool requested;
    std::vector<std::string> prompts;
  };
  const Case cases[] = {
      {"trusted", {{"accessibility", true}}, json::object(), true, true, {}},
      {"untrusted, user allows",
       {{"accessibility", false}},
       {{"accessibility", true}},
       false,
       true,
       {"accessibility"}},
      {"untrusted, no answer",
       {{"accessibility", false}},
       json::object(),
       false,
       false,
       {"accessibility"}},
  };
  for (const auto& c : cases) {
    olvy_os::testing::UserFolders folders;
    TestHost host(
        scenario({{"permissions", c.permissions}, {"permission_prompts", c.prompt_answers}}));
    auto status = host.call("local_accessibility_status");
    ASSERT_TRUE(status.has_value()) << c.what;
    EXPECT_EQ(*status, c.status) << c.what;
    // This has to come before the request call: both calls write to the same journal, and
    // afterwards a prompt could not be traced to the status call.
    EXPECT_TRUE(prompts(host).empty()) << c.what;
    auto requested = host.call("local_accessibility_request");
    ASSERT_TRUE(requested.has_value()) << c.what;
    EXPECT_EQ(*requested, c.requested) << c.what;
    EXPECT_EQ(prompts(host), c.prompts) << c.what;
    EXPECT_EQ(request_lines(folders),
              std::vector<std::string>{
                  fmt::format("[machine] Accessibility requested — trusted={}", c.requested)})
        << c.what;
  }
}

TEST(AccessibilityCommands, OpensTheSettingsPaneOrSaysWhyNot) {
  TestHost host(scenario(json::object()));
  auto opened = host.call("local_open_accessibility_settings");
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_TRUE(opened->is_null());
  const auto entries = host.mac->journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["target"], std::string(accessibility_pane));

  // The failure is keyed by the pane's own address, and its text must come back after the
  // command's prefix.
  TestHost failing(scenario(
      {{"open_failures", {{std::string(accessibility_pane), "open exited with status 1"}}}}));
  auto refused = failing.call("local_open_accessibility_settings");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Could not open System Settings: open exited with status 1");
  // A failed open leaves no journal entry, unlike the successful one above.
  EXPECT_TRUE(failing.mac->journal().entries().empty());
}

}  // namespace
}  // namespace olvy_os::local::screen
