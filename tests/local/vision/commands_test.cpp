/*
 * Pins down what a page gets back when it asks for a screenshot or touches the Screen Recording
 * permission: the JSON and its key order, the refusal text, the permission card and the log lines.
 * Tests start from the two-monitor scenario, plain or with overrides, so permissions and failures
 * are fixed before the first call. Those that build a TestHost can also reach into the running
 * host, to flip a permission or read its journal, while those that run the tool send JSON lines
 * and judge only what comes back.
 */
#include "local/vision/commands.hpp"

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"
#include "local/vision/png_reader.hpp"

// The capture and Screen Recording commands as the interface calls them: in
// this process through the dispatcher, and through olvy-invoke on the
// two-monitor scenario (Terminal has a window on monitor 1).
namespace olvy_os::local::vision {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::call;
using olvy_os::testing::decode_png_base64;
using olvy_os::testing::invoke;
using olvy_os::testing::TempDir;
using olvy_os::testing::TestHost;
using olvy_os::testing::two_monitors;
using olvy_os::testing::UserFolders;

// Compared whole in three places: as a display's "refused" value, as the error of a single-monitor
// call, and after the prefix in the log line.
constexpr std::string_view terminal_refusal =
    "Not captured — Terminal is visible on this display and is off limits (terminals, System "
    "Settings, Keychain Access and password managers are never photographed).";

// Takes ordered_json because plain nlohmann::json sorts its keys by name, which would hide the
// order these tests check.
std::vector<std::string> keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& item : object.items()) out.push_back(item.key());
  return out;
}

// Keeps only lines carrying this module's tag, in log order, so the counts below don't depend on
// what other modules log.
std::vector<std::string> vision_lines(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::local::vision]") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(CaptureScreenCommand, RefusesTheTerminalsMonitorAndAnswersWithTheOther) {
  TempDir home;
  // The monitor is left out, then named by the string "1", then given as null, which must act like
  // leaving it out.
  auto run = invoke(home, {call("local_capture_screen", json::object()),
                           call("local_capture_screen", {{"monitor", "1"}}),
                           call("local_capture_screen", {{"monitor", nullptr}})});
  ASSERT_EQ(run.answers.size(), 3u);
  const json& all = run.answers[0]["ok"];
  // A failed call has no "ok" object, so stop here and print the answer rather than index into a
  // null.
  ASSERT_TRUE(all.is_object()) << run.answers[0];
  ASSERT_EQ(all["displays"].size(), 2u);
  const json& left = all["displays"][0];
  // A refused display leaves the image key out altogether and reports its size as 0 by 0.
  EXPECT_FALSE(left.contains("png_base64"));
  EXPECT_EQ(left["monitor"], 1);
  EXPECT_EQ(left["label"], "monitor 1 (left, main)");
  EXPECT_EQ(left["width"], 0);
  EXPECT_EQ(left["height"], 0);
  EXPECT_EQ(left["refused"], terminal_refusal);
  const json& right = all["displays"][1];
  EXPECT_FALSE(right.contains("refused"));
  EXPECT_EQ(right["label"], "monitor 2 (right)");
  // The top-level image and size repeat those of the display that could be captured, here the
  // second.
  EXPECT_EQ(all["png_base64"], right["png_base64"]);
  EXPECT_EQ(std::pair(all["width"].get<int>(), all["height"].get<int>()), std::pair(1568, 882));
  // The PNG's own header must agree with the size in the JSON.
  auto png = decode_png_base64(all["png_base64"]);
  EXPECT_EQ(std::pair(png.width, png.height), (std::pair<std::size_t, std::size_t>(1568, 882)));

  // Asking for the refused monitor alone fails the whole call, while asking for all of them
  // succeeds and marks the refusal on its display.
  EXPECT_EQ(run.answers[1]["err"], terminal_refusal);
  EXPECT_EQ(run.answers[2]["ok"]["displays"].size(), 2u);
}

TEST(CaptureScreenCommand, AnswersKeysInTheirOrderAndLogsAFailedCaptureAsAWarning) {
  UserFolders folders;
  TestHost host(two_monitors());
  auto all = host.call("local_capture_screen");
  ASSERT_TRUE(all.has_value()) << all.error();
  EXPECT_EQ(keys(*all), (std::vector<std::string>{"displays", "png_base64", "width", "height"}));
  EXPECT_EQ(keys((*all)["displays"][0]),
            (std::vector<std::string>{"monitor", "label", "width", "height", "refused"}));
  EXPECT_EQ(keys((*all)["displays"][1]),
            (std::vector<std::string>{"monitor", "label", "png_base64", "width", "height"}));
  // A refusal of one display among several is not a failed capture, so nothing is logged yet.
  EXPECT_TRUE(vision_lines(folders).empty());

  // "left" selects the same monitor as "1" does above.
  auto refused = host.call("local_capture_screen", {{"monitor", "left"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), terminal_refusal);
  auto lines = vision_lines(folders);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[WARN]"), std::string::npos) << lines[0];
  EXPECT_EQ(olvy_os::testing::log_message(lines[0]),
            "[machine] screen capture failed: " + std::string(terminal_refusal));
}

TEST(CaptureScreenCommand, ScreenRecordingOffRaisesACardAndAScenarioLineTurnsItOn) {
  TempDir home;
  const json off{
      {"permissions",
       {{"accessibility", true}, {"screen_recording", false}, {"microphone", 0}, {"calendar", 0}}}};
  // A copy with one value changed, so the second capture differs from the first by this permission
  // alone.
  json on = off;
  on["permissions"]["screen_recording"] = true;
  auto run = invoke(
      home,
      {call("local_capture_screen", json::object()),
       json{{"respond", {{"kind", "screen_recording"}, {"allow", false}}}}, json{{"sleep_ms", 100}},
       json{{"scenario", on}}, call("local_capture_screen", json::object())},
      off);
  ASSERT_EQ(run.answers.size(), 3u);  // two captures and the card's answer
  const auto cards = run.payloads("olvy-grant-request");
  // One card for two captures: the second finds the permission on and doesn't ask.
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]["kind"], "screen_recording");
  EXPECT_EQ(cards[0]["action"], "look at the screen");
  ASSERT_TRUE(run.answers[0].contains("err")) << run.answers[0];
  EXPECT_NE(run.answers[0]["err"].get<std::string>().find("chose \"Not now\""), std::string::npos)
      << run.answers[0];
  // Index 1 holds the answer to the respond line, so the second capture is at index 2.
  ASSERT_TRUE(run.answers[2].contains("ok")) << run.answers[2];
  EXPECT_EQ(run.answers[2]["ok"]["width"], 1568);
}

TEST(CaptureScreenCommand, AnAllowedCardWithThePermissionNowOnCaptures) {
  UserFolders folders;
  auto scenario = two_monitors({{"permissions",
                                 {{"accessibility", true},
                                  {"screen_recording", false},
                                  {"microphone", 0},
                                  {"calendar", 0}}}});
  TestHost host(scenario);
  std::optional<command::CommandResult> answer;
  // Sent with a callback because the capture stays unanswered until the card is dealt with, and
  // the test has to act in between.
  host.shell.call(shell::PageCall{"local_capture_screen", json::object(), "main",
                                  std::string(context::app_origin),
                                  [&answer](command::CommandResult r) { answer = std::move(r); }});
  std::optional<std::string> nonce;
  // The registry is keyed by nonce, and the respond command below needs that key to find the
  // waiting card.
  ASSERT_TRUE(host.pump_until([&] {
    for (const auto& [id, pending] : local::jit::registry(host.app).waiting()) nonce = id;
    return nonce.has_value();
  }));
  EXPECT_FALSE(answer.has_value());
  // Must come before the card is answered, since allowing it lets the capture go on, and that
  // needs the permission on.
  host.mac->set_screen_recording_allowed(true);  // the user turned it on in System Settings
  auto responded = host.call("local_grant_request_respond", {{"nonce", *nonce}, {"allow", true}});
  ASSERT_TRUE(responded.has_value()) << responded.error();
  ASSERT_TRUE(host.pump_until([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->has_value()) << answer->error();
  EXPECT_EQ((**answer)["displays"].size(), 2u);
  EXPECT_EQ((**answer)["height"], 882);
}

TEST(ScreenRecordingCommands, StatusRequestAndSettingsPane) {
  UserFolders folders;
  // Both passes write to the same folders, so the log read after the loop holds one request line
  // from each.
  for (const bool allowed : {false, true}) {
    auto scenario = two_monitors({{"permissions",
                                   {{"accessibility", true},
                                    {"screen_recording", allowed},
                                    {"microphone", 0},
                                    {"calendar", 0}}},
                                  {"permission_prompts", {{"screen_recording", true}}}});
    TestHost host(scenario);
    EXPECT_EQ(host.call("local_screen_recording_status").value(), allowed);
    EXPECT_TRUE(host.mac->journal().entries().empty());  // the status never prompts
    EXPECT_EQ(host.call("local_screen_recording_request").value(), true);
    EXPECT_EQ(host.call("local_screen_recording_status").value(), true);
  }
  std::vector<std::string> messages;
  for (const auto& line : vision_lines(folders)) {
    messages.push_back(olvy_os::testing::log_message(line));
  }
  // The second line shows that a request is logged even when the permission was already on.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"[machine] Screen Recording requested — granted=true",
                                      "[machine] Screen Recording requested — granted=true"}));

  const std::string pane =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
  TestHost opens(two_monitors());
  EXPECT_TRUE(opens.call("local_open_screen_recording_settings").value().is_null());
  auto journal = opens.mac->journal().entries();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json(journal[0])["target"], pane);

  // The failure is keyed by the exact pane address, so it also proves the command opens that one.
  TestHost fails(two_monitors({{"open_failures", {{pane, "no handler"}}}}));
  auto failed = fails.call("local_open_screen_recording_settings");
  ASSERT_FALSE(failed.has_value());
  // rfind with position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(failed.error().rfind("Could not open System Settings: ", 0), 0u) << failed.error();
  EXPECT_NE(failed.error().find("no handler"), std::string::npos) << failed.error();
}

TEST(InvokeScenarioLines, ARefusedScenarioLineIsABadLineAndChangesNothing) {
  TempDir home;
  // The first line gives a string where the permission takes a boolean; the second asks for the
  // status afterwards.
  const std::string script =
      json{{"scenario", {{"permissions", {{"screen_recording", "yes"}}}}}}.dump() + "\n" +
      call("local_screen_recording_status", json::object()).dump() + "\n";
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"),
      {"--scenario", olvy_os::testing::two_monitors_path()}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
       "-OLVY_WORKSPACE_DIR", "-OLVY_SCENARIO"});
  // The bad line shows up in the exit code, yet the line after it still runs.
  EXPECT_EQ(run.exit_code, 2);
  // Only the status call prints an answer, and it is still true because the refused line left the
  // starting permission alone.
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(json::parse(run.lines[0])["ok"], true);
}

}  // namespace
}  // namespace olvy_os::local::vision
