/*
 * Runs scripts of command calls against a temporary home folder and checks the answers, the
 * simulated Mac's key journal and the events sent to the interface. Granting the app and using it
 * are separate runs joined by the same home, so the grant has to carry over between them. Scripts
 * may hold sleep steps between calls, which produce no answer.
 */
#include "local/input/commands.hpp"

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"

// The keyboard commands as the interface calls them: through olvy-invoke and
// the real dispatcher, on the two-monitor scenario.
namespace olvy_os::local::input {
namespace {

using nlohmann::json;
using olvy_os::testing::call;
using olvy_os::testing::invoke;
using olvy_os::testing::TempDir;

class KeyboardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto run = invoke(home, {call("local_grant_app", {{"app", "Pixel Studio"}})});
    // Fatal checks here keep the test body from running without the grant.
    ASSERT_EQ(run.answers.size(), 1u);
    ASSERT_TRUE(run.answers[0].contains("ok")) << run.answers[0];
  }
  TempDir home;
};

TEST_F(KeyboardCommands, PressesAChordInTheNamedApp) {
  auto run =
      invoke(home, {call("local_press_keys",
                         {{"app", "Pixel Studio"}, {"chord", "cmd+shift+t"}, {"actor", "Juno"}})});
  ASSERT_EQ(run.answers.size(), 1u);
  EXPECT_EQ(run.answers[0]["ok"], "Pressed cmd+shift+t in Pixel Studio.");
  const auto key = [](int code, bool down, std::vector<std::string> modifiers) {
    return json{{"kind", "key"},
                {"pid", 802},
                {"key_code", code},
                {"down", down},
                {"modifiers", modifiers}};
  };
  const std::vector<std::string> both{"command", "shift"};
  // Both modifiers are already flagged on the first key down, and the release of t still carries
  // them; the modifier releases come in reverse order with no flags.
  EXPECT_EQ(run.journal,
            (std::vector<json>{key(55, true, both), key(56, true, both), key(17, true, both),
                               key(17, false, both), key(56, false, {}), key(55, false, {})}));
  EXPECT_EQ(run.payloads("olvy-driving"),
            (std::vector<json>{
                {{"active", true},
                 {"action", "Pressing cmd+shift+t in Pixel Studio"},
                 {"stopped", false},
                 {"actor", "Juno"}},
                {{"active", false}, {"action", ""}, {"stopped", false}, {"actor", "Juno"}}}));
}

TEST_F(KeyboardCommands, TypesTextAndRefusesMoreThanFiveThousandCharacters) {
  const std::string text = "Grüße \xF0\x9F\x8C\x8D";  // ends with U+1F30D
  auto run = invoke(
      home,
      {call("local_type_text", {{"app", "pixel"}, {"text", text}}), json{{"sleep_ms", 50}},
       call("local_type_text", {{"app", "pixel"}, {"text", std::string(5001, 'x')}}),
       json{{"sleep_ms", 50}}, call("local_press_keys", {{"app", "pixel"}, {"chord", "cmd+a+b"}})});
  ASSERT_EQ(run.answers.size(), 3u);
  // Seven characters by code point: five letters, a space and the globe. The same text is 12 bytes
  // in UTF-8 and 8 units in UTF-16, so neither of those is being counted.
  EXPECT_EQ(run.answers[0]["ok"], "Typed 7 characters into Pixel Studio.");
  EXPECT_EQ(run.answers[1]["err"],
            "That is more text than Kesh will type in one go (5000 char cap).");
  EXPECT_EQ(run.answers[2]["err"], "More than one non-modifier key in \"cmd+a+b\".");
  // The text travels on a single key-down event with code 0 and no matching key-up. Finding one
  // entry in the journal also shows that the two refused calls posted nothing.
  const json typed{
      {"kind", "key"}, {"pid", 802}, {"key_code", 0}, {"down", true}, {"modifiers", json::array()},
      {"text", text}};
  EXPECT_EQ(run.journal, std::vector<json>{typed});
  // Start and end of the one call that typed; the refusals raise no driving event.
  EXPECT_EQ(run.payloads("olvy-driving").size(), 2u);
  EXPECT_TRUE(run.payloads("olvy-grant-request").empty());
}

TEST_F(KeyboardCommands, RefusesTheHostAndOffLimitsApps) {
  auto run = invoke(
      home, {call("local_type_text", {{"app", "Olvy OS"}, {"text", "hi"}}), json{{"sleep_ms", 50}},
             call("local_press_keys", {{"app", "Terminal"}, {"chord", "return"}})});
  ASSERT_EQ(run.answers.size(), 2u);
  EXPECT_EQ(run.answers[0]["err"], "Olvy OS never types into its own window.");
  EXPECT_EQ(
      run.answers[1]["err"],
      "Terminal is off limits — terminals, System Settings, Keychain Access and password managers "
      "are never readable, whatever the request.");
  EXPECT_TRUE(run.journal.empty());
  // Neither app was granted, yet no grant request is sent: these refusals come before the question
  // of a grant.
  EXPECT_TRUE(run.events.empty());
}

}  // namespace
}  // namespace olvy_os::local::input
