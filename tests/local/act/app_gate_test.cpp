/*
 * Runs the check that decides whether an app may be driven, on a simulated machine, and looks at
 * both the answer and the grant cards emitted on the way. Where a card may come up, the check runs
 * on a worker while the test thread pumps the host and replies through the respond command, using
 * the nonce the card carried. Each test declares its user folders before its host, so the folders
 * outlive the host that works on top of them. The stored grants are read back afterwards to tell a
 * real grant from a mere yes.
 */
#include "local/act/app_gate.hpp"

#include <future>

#include <gtest/gtest.h>

#include "local/consent/app_grants.hpp"
#include "local/consent/refusal.hpp"
#include "platform/sim/scenario.hpp"
#include "support/build_paths.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::local::act {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;

platform::Scenario grants_scenario() {
  // The error text is streamed only when the expectation fails, so a successful load never touches
  // error().
  auto loaded = platform::load_scenario_file(std::string(OLVY_SOURCE_DIR) +
                                             "/tests/scenarios/app_grants.json");
  EXPECT_TRUE(loaded.has_value()) << loaded.error();
  return *loaded;
}

std::string outcome(const std::expected<void, std::string>& r) {
  return r ? "ok" : r.error();
}

// Runs queued shell work first, since a card posted by the worker may still be waiting there. The
// result covers the host's whole life: a card already answered is still returned by later calls.
std::vector<json> cards(TestHost& host) {
  host.shell.run_pending();
  std::vector<json> out;
  for (const auto& e : host.shell.emitted()) {
    if (e.event == "olvy-grant-request") out.push_back(json::parse(e.payload.dump()));
  }
  return out;
}

// Starts the gate on a worker and answers its card (if one comes) as the interface would.
std::string drive_and_answer(TestHost& host, const std::string& bundle_id, const std::string& name,
                             std::optional<bool> allow) {
  // The lambda holds references to the parameters. That works because gate.get() below waits for
  // the worker before this function returns.
  auto gate = std::async(std::launch::async, [&] {
    return ensure_app_drivable(host.app, bundle_id, name, "click in " + name, std::string("Juno"));
  });
  // With no value nothing is pumped or answered, so this suits only calls that finish without a
  // card.
  if (allow) {
    EXPECT_TRUE(host.pump_until([&] { return !cards(host).empty(); }, 5s));
    auto open = cards(host);
    // The wait above does not stop the function when it times out, so front() needs this guard.
    if (!open.empty()) {
      (void)host.call("local_grant_request_respond",
                      {{"nonce", open.front()["nonce"]}, {"allow", *allow}});
    }
  }
  return outcome(gate.get());
}

TEST(AppGate, RefusesAnAppWithoutABundleIdWithoutACard) {
  UserFolders folders;
  TestHost host(grants_scenario());
  // Called directly on the test thread, which is possible only because the refusal comes without
  // waiting for an answer.
  EXPECT_EQ(outcome(ensure_app_drivable(host.app, std::nullopt, "helper", "click in helper",
                                        std::nullopt)),
            "That app could not be identified, so it cannot be driven.");
  EXPECT_TRUE(cards(host).empty());
}

TEST(AppGate, RefusesABlockListedAppWithoutACard) {
  UserFolders folders;
  TestHost host(grants_scenario());
  auto result = drive_and_answer(host, "com.googlecode.iterm2", "iTerm", std::nullopt);
  EXPECT_EQ(result, consent::refusal_text(consent::RefusalKind::blocked));
  EXPECT_TRUE(cards(host).empty());
  EXPECT_TRUE(consent::list_app_grants().empty());
}

TEST(AppGate, AsksForAnUngrantedAppAndDrivesOnceAllowed) {
  UserFolders folders;
  TestHost host(grants_scenario());
  EXPECT_EQ(drive_and_answer(host, "com.example.PixelStudio", "Pixel Studio", true), "ok");
  auto shown = cards(host);
  // A fatal check, because the lines below index the first card.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["kind"], "app");
  EXPECT_EQ(shown[0]["subject"], "com.example.PixelStudio");
  EXPECT_EQ(shown[0]["bundle_id"], "com.example.PixelStudio");
  EXPECT_EQ(shown[0]["display_name"], "Pixel Studio");
  EXPECT_EQ(shown[0]["action"], "click in Pixel Studio");
  EXPECT_EQ(shown[0]["actor"], "Juno");
  auto grants = consent::list_app_grants();
  ASSERT_EQ(grants.size(), 1u);
  // The test passes no team id anywhere, so the value must have been looked up while granting.
  EXPECT_EQ(grants[0].team_id, "PXS7K2M9QA");
  // Granted now: the next drive raises no card.
  EXPECT_EQ(outcome(ensure_app_drivable(host.app, "com.example.PixelStudio", "Pixel Studio", "type",
                                        std::nullopt)),
            "ok");
  // The count includes the card from the first drive, so one means that the second drive added
  // none.
  EXPECT_EQ(cards(host).size(), 1u);
}

TEST(AppGate, NotNowRefusesWithTheCardsSentence) {
  UserFolders folders;
  TestHost host(grants_scenario());
  EXPECT_EQ(drive_and_answer(host, "com.example.PixelStudio", "Pixel Studio", false),
            "The user was asked on screen to allow Olvy to control Pixel Studio and chose \"Not "
            "now\", so this "
            "action did not run. Respect that — don't retry unless they change their mind, and "
            "never send them to "
            "Settings: the card is the way to allow it.");
  EXPECT_TRUE(consent::list_app_grants().empty());
}

TEST(AppGate, AnAllowedCardWhoseSignatureFailsEndsInTheRecheckRefusal) {
  UserFolders folders;
  TestHost host(grants_scenario());
  // The broken signature fails verification, so the apply step cannot grant it.
  auto result = drive_and_answer(host, "com.example.patched_notes", "Patched Notes", true);
  // Only the opening is compared. It matches the start of the refusal after "Not now", although
  // this card was answered with allow, so a yes alone does not let the action run.
  EXPECT_TRUE(
      result.starts_with("The user was asked on screen to allow Olvy to control Patched Notes"))
      << result;
  EXPECT_TRUE(consent::list_app_grants().empty());
}

}  // namespace
}  // namespace olvy_os::local::act
