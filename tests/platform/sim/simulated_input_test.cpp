/*
 * Checks posted input, secure input, permissions and the simulated command-line programs. Input
 * and permission requests are read back from the journal, whose sequence numbers must hold up when
 * several threads post at once. The signing tests share a fixture with bundles in different
 * signing states and send them through the same process runner that production callers would use,
 * and the last test shows which programs go on to a fallback runner instead.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"
#include "platform/unavailable.hpp"
#include "text/unicode.hpp"

namespace olvy_os::platform {
namespace {

using nlohmann::json;
using olvy_os::testing::simulated_mac;

// Turning entries into text makes a comparison cover key order and number format as well, such as
// 200 posted as a coordinate and journaled as 200.0.
std::vector<std::string> dumps(const Journal& journal) {
  std::vector<std::string> out;
  for (const auto& entry : journal.entries()) out.push_back(entry.dump());
  return out;
}

TEST(SimulatedInput, JournalsEveryPostedEventWithItsTarget) {
  auto mac = simulated_mac(json::object());
  EXPECT_TRUE(
      mac->input().post_mouse(303, MouseEvent{MouseEventType::left_down, Point{100.5, 200}, 1}));
  EXPECT_TRUE(
      mac->input().post_mouse(303, MouseEvent{MouseEventType::left_up, Point{100.5, 200}, 2}));
  EXPECT_TRUE(mac->input().post_scroll(303, ScrollEvent{Point{10, 20}, -3, 0}));
  EXPECT_TRUE(mac->input().post_key(
      304, KeyEvent{0, true, modifier::command | modifier::shift, u"Grüße 👋"}));
  // A key event without text leaves the "text" key out of its entry, while an empty set of
  // modifiers still appears as an empty list.
  EXPECT_TRUE(mac->input().post_key(304, KeyEvent{36, false, 0, {}}));
  // The modifier bits come out as names and the UTF-16 text as UTF-8. Sequence numbers run on
  // across event kinds and target pids.
  EXPECT_EQ(
      dumps(mac->journal()),
      (std::vector<std::string>{
          R"({"seq":1,"kind":"mouse","pid":303,"event":"left_down","x":100.5,"y":200.0,"click_state":1})",
          R"({"seq":2,"kind":"mouse","pid":303,"event":"left_up","x":100.5,"y":200.0,"click_state":2})",
          R"({"seq":3,"kind":"scroll","pid":303,"x":10.0,"y":20.0,"wheel1":-3,"wheel2":0})",
          R"({"seq":4,"kind":"key","pid":304,"key_code":0,"down":true,"modifiers":["command","shift"],"text":"Grüße 👋"})",
          R"({"seq":5,"kind":"key","pid":304,"key_code":36,"down":false,"modifiers":[]})",
      }));
}

TEST(SimulatedInput, FailsToCreateTheEventKindsTheScenarioNames) {
  auto mac = simulated_mac({{"event_creation_failures", {"scroll", "key"}}});
  // A kind named in the scenario makes posting return false. Nothing is journaled for it, so the
  // single entry counted below is the mouse event.
  EXPECT_FALSE(mac->input().post_scroll(1, ScrollEvent{}));
  EXPECT_FALSE(mac->input().post_key(1, KeyEvent{}));
  EXPECT_TRUE(mac->input().post_mouse(1, MouseEvent{}));
  EXPECT_EQ(mac->journal().entries().size(), 1u);
}

TEST(SimulatedInput, ReportsSecureInputAsTheScenarioSetsIt) {
  auto mac = simulated_mac({{"secure_input", true}});
  EXPECT_TRUE(mac->secure_input().secure_input_enabled());
  mac->set_secure_input(false);
  EXPECT_FALSE(mac->secure_input().secure_input_enabled());
}

TEST(SimulatedInput, ConcurrentPostersGetDistinctSequenceNumbersDeliveredInOrder) {
  auto mac = simulated_mac(json::object());
  std::vector<std::uint64_t> delivered;
  // The vector has no lock of its own, so this subscriber relies on the journal delivering one
  // entry at a time even though four threads are posting.
  mac->journal().subscribe([&](const Journal::Entry& entry) { delivered.push_back(entry["seq"]); });
  constexpr int threads = 4;
  constexpr int per_thread = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    // The loop variable is captured by value because it changes while the thread runs. The
    // captures by reference are sound because the threads are joined before those objects go away.
    posters.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i)
        mac->input().post_key(t, KeyEvent{static_cast<std::uint16_t>(i), true, 0, {}});
    });
  }
  // Joining first guarantees that the reads below see every delivery and race with none.
  for (auto& poster : posters) poster.join();
  ASSERT_EQ(delivered.size(), static_cast<std::size_t>(threads * per_thread));
  // Numbers start at 1, so index 0 must hold 1 and index 799 must hold 800. A gap, a duplicate or
  // two swapped deliveries would break the match.
  for (std::size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], i + 1);
}

TEST(SimulatedPermissions, ReadsStatusesAndAppliesPromptAnswersOnlyWhenUndecided) {
  // The first block holds the current statuses, the second the answers a prompt would get.
  // Microphone starts undecided at 0, so its answer 3 is applied and reads back as authorized.
  // Calendar starts at 2, which reads back as denied, so its answer 3 is never used.
  auto mac = simulated_mac(
      {{"permissions",
        {{"accessibility", false},
         {"screen_recording", false},
         {"microphone", 0},
         {"calendar", 2}}},
       {"permission_prompts", {{"accessibility", true}, {"microphone", 3}, {"calendar", 3}}}});
  EXPECT_FALSE(mac->permissions().accessibility_trusted());
  EXPECT_TRUE(mac->permissions().request_accessibility_trust());
  EXPECT_TRUE(mac->permissions().accessibility_trusted());
  EXPECT_TRUE(mac->permissions().request_accessibility_trust());  // already trusted: no prompt

  EXPECT_FALSE(mac->permissions().request_screen_capture());  // no answer in the scenario
  EXPECT_FALSE(mac->permissions().screen_capture_allowed());

  mac->permissions().request_microphone_access();
  EXPECT_EQ(mac->permissions().microphone_status(), authorization::authorized);
  mac->permissions().request_calendar_access();  // denied stays denied, without a prompt
  EXPECT_EQ(mac->permissions().calendar_status(), authorization::denied);

  std::vector<std::string> prompts;
  for (const auto& entry : mac->journal().entries_of_kind("permission_request"))
    prompts.push_back(entry["permission"]);
  // Accessibility appears once although it was requested twice, because the second request found
  // it granted. Screen recording appears although it was not granted, since the prompt itself is
  // what gets journaled. Calendar is absent because it was already decided.
  EXPECT_EQ(prompts, (std::vector<std::string>{"accessibility", "screen_recording", "microphone"}));
}

TEST(SimulatedPermissions, ChangeWhenATestSetsThem) {
  auto mac = simulated_mac(json::object());
  // The setters change a status directly, without a request or a scenario answer.
  mac->set_screen_recording_allowed(false);
  mac->set_microphone_status(authorization::restricted);
  mac->set_calendar_status(authorization::write_only);
  EXPECT_FALSE(mac->permissions().screen_capture_allowed());
  EXPECT_EQ(mac->permissions().microphone_status(), authorization::restricted);
  EXPECT_EQ(mac->permissions().calendar_status(), authorization::write_only);
}

// The installed bundles cover four signing states: signed by a team, signed by Apple, unsigned
// (neither team nor signature given) and broken. The running app shares its identifier with the
// first bundle but has another path, so a search by identifier has two hits.
class SimulatedSigningTools : public ::testing::Test {
 protected:
  std::unique_ptr<SimulatedMac> mac =
      simulated_mac({{"installed",
                      {{{"path", "/Applications/Slack.app"},
                        {"bundle_id", "com.tinyspeck.slackmacgap"},
                        {"team", "SLK8Q2W7RT"}},
                       {{"path", "/Applications/Safari.app"},
                        {"bundle_id", "com.apple.Safari"},
                        {"signature", "apple"}},
                       {{"path", "/Applications/Homebrew Tool.app"}, {"bundle_id", "local.tool"}},
                       {{"path", "/Applications/Patched.app"},
                        {"bundle_id", "com.example.patched"},
                        {"team", "PTC4H7D2XZ"},
                        {"signature", "broken"}}}},
                     {"apps",
                      {{{"pid", 5},
                        {"name", "Slack"},
                        {"path", "/Users/me/Applications/Slack.app"},
                        {"bundle_id", "com.tinyspeck.slackmacgap"},
                        {"team", "SLK8Q2W7RT"}}}}});

  // The program may be a bare name or a full path; the tests use both. A runner error is recorded
  // as a failure and replaced by a default outcome, so the caller can go on without dereferencing
  // a missing value.
  ProcessOutcome run(std::string program, std::vector<std::string> arguments) {
    ProcessRequest request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    auto outcome = mac->processes().run_process(request);
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(ProcessOutcome{});
  }
};

TEST_F(SimulatedSigningTools, SpotlightFindsEveryBundleWithTheIdentifier) {
  auto found = run("mdfind", {"kMDItemCFBundleIdentifier == 'com.tinyspeck.slackmacgap'"});
  EXPECT_EQ(found.exit_code, 0);
  // Installed bundles come before running apps, one path per line, and the last line also ends in
  // a newline.
  EXPECT_EQ(found.standard_output, "/Applications/Slack.app\n/Users/me/Applications/Slack.app\n");
  EXPECT_EQ(
      run("/usr/bin/mdfind", {"kMDItemCFBundleIdentifier == 'com.example.none'"}).standard_output,
      "");
  // A query on another key finds nothing, even though an app of that name is running. No match is
  // plain empty output, not an error.
  EXPECT_EQ(run("mdfind", {"kMDItemDisplayName == 'Slack'"}).standard_output, "");
}

TEST_F(SimulatedSigningTools, CodesignDescribesTeamAppleAndUnsignedBundles) {
  auto team = run("codesign", {"-dv", "--verbose=4", "/Applications/Slack.app"});
  EXPECT_EQ(team.exit_code, 0);
  // As with the real tool, the description goes to standard error, so a caller that reads standard
  // output gets nothing.
  EXPECT_EQ(team.standard_output, "");
  // The newlines on both sides of the searched text make it match a whole line, not a part of a
  // longer one.
  EXPECT_NE(team.standard_error.find("\nTeamIdentifier=SLK8Q2W7RT\n"), std::string::npos);

  auto apple = run("/usr/bin/codesign", {"-dv", "--verbose=4", "/Applications/Safari.app"});
  EXPECT_NE(apple.standard_error.find("\nAuthority=Apple Root CA\n"), std::string::npos);
  // An Apple bundle has no team, so it has to be recognized by its authority line.
  EXPECT_NE(apple.standard_error.find("\nTeamIdentifier=not set\n"), std::string::npos);

  auto unsigned_code = run("codesign", {"-dv", "--verbose=4", "/Applications/Homebrew Tool.app"});
  EXPECT_EQ(unsigned_code.exit_code, 1);
  EXPECT_EQ(unsigned_code.standard_error,
            "/Applications/Homebrew Tool.app: code object is not signed at all\n");

  auto missing = run("codesign", {"-dv", "--verbose=4", "/Applications/Gone.app"});
  EXPECT_EQ(missing.standard_error, "/Applications/Gone.app: No such file or directory\n");
}

TEST_F(SimulatedSigningTools, CodesignVerifyFailsForBrokenAndUnsignedBundlesOnly) {
  struct Case {
    const char* path;
    int exit_code;
    const char* error_start;
  };
  // The last field is the beginning of the expected message. For bundles that pass it is empty,
  // which any text starts with, so for those the exit code is the real check.
  const Case cases[] = {
      {"/Applications/Slack.app", 0, ""},
      {"/Applications/Safari.app", 0, ""},
      {"/Applications/Patched.app", 1, "/Applications/Patched.app: a sealed resource is missing"},
      {"/Applications/Homebrew Tool.app", 1, "/Applications/Homebrew Tool.app: code object is not"},
      {"/Applications/Gone.app", 1, "/Applications/Gone.app: No such file or directory"},
  };
  for (const auto& c : cases) {
    auto outcome = run("codesign", {"--verify", "--deep", "--strict", c.path});
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.path;
    EXPECT_TRUE(outcome.standard_error.starts_with(c.error_start))
        << c.path << ": " << outcome.standard_error;
  }
  // A broken bundle still describes the team it claims.
  auto described = run("codesign", {"-dv", "--verbose=4", "/Applications/Patched.app"});
  // The same path fails --verify above, so a matching team line alone does not show that a bundle
  // is intact.
  EXPECT_NE(described.standard_error.find("\nTeamIdentifier=PTC4H7D2XZ\n"), std::string::npos);
}

TEST(SimulatedPrograms, HandsOtherProgramsToTheFallbackRunner) {
  // Deriving from Unavailable supplies the other members, so the recorder overrides run_process
  // alone and notes each program it is handed.
  struct Recorder : Unavailable {
    std::vector<std::string> programs;
    std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override {
      programs.push_back(request.program);
      ProcessOutcome outcome;
      outcome.exit_code = 0;
      return outcome;
    }
  };
  auto recorder = std::make_unique<Recorder>();
  // The raw pointer is taken before ownership moves into the simulated machine, and stays valid as
  // long as that machine lives.
  auto* seen = recorder.get();
  SimulatedMac mac(Scenario{}, std::move(recorder));
  ProcessRequest request;
  request.program = "/usr/bin/defaults";
  EXPECT_TRUE(mac.processes().run_process(request).has_value());
  request.program = "mdfind";
  request.arguments = {"kMDItemCFBundleIdentifier == 'x'"};
  EXPECT_TRUE(mac.processes().run_process(request).has_value());
  request.program = "osascript";
  request.arguments = {"-e", "tell application \"Safari\" to get name", "--"};
  EXPECT_TRUE(mac.processes().run_process(request).has_value());
  // All three calls succeeded, but just the first reached the recorder: mdfind and osascript are
  // answered by the simulation itself.
  EXPECT_EQ(seen->programs, (std::vector<std::string>{"/usr/bin/defaults"}));
}

}  // namespace
}  // namespace olvy_os::platform
