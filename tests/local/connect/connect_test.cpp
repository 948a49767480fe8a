/*
 * Covers how browsers are recognised and how local_connect_app ends, either at once or after the
 * user has answered a card. start_connect sends the call and pumps the host until a card or an
 * answer arrives; answer_card then responds with the card's nonce and pumps until the first call
 * is answered. The two run in that order on the same Connecting. DrivingHost takes the place of
 * TestHost where a running app or a grant is needed.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "local/connect/connect.hpp"
#include "local/driving_fixture.hpp"
#include "local/jit/registry.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"

// Which browser is the default and how an application gets connected.
namespace olvy_os::local::connect {
namespace {

using nlohmann::json;
using olvy_os::testing::DrivingHost;
using olvy_os::testing::TestHost;

// Folds both outcomes into one text: a refusal gets a prefix, a string loses its JSON quotes, and
// any other value is dumped.
std::string said(const command::CommandResult& result) {
  if (!result) return "refused: " + result.error();
  return result->is_string() ? result->get<std::string>() : result->dump();
}

TEST(ChromiumMatch, KnowsTheFiveBrowsersByWholeIdOrLowerCasedName) {
  // The whole query must match and case is not folded here: "chrome" is found, "chrome beta" and
  // "Chrome" are not. Callers have to lower-case a name before they ask.
  const std::pair<const char*, std::optional<std::string_view>> cases[] = {
      {"arc", "Arc"},
      {"company.thebrowser.browser", "Arc"},
      {"chrome", "Chrome"},
      {"com.google.chrome", "Chrome"},
      {"edge", "Edge"},
      {"com.brave.browser", "Brave"},
      {"opera", "Opera"},
      {"chrome beta", std::nullopt},
      {"google chrome", std::nullopt},
      {"Chrome", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [query, name] : cases) {
    auto match = chromium_match(query);
    EXPECT_EQ(match ? std::optional(match->name) : std::nullopt, name) << query;
  }
}

platform::Scenario with_default(const json& default_browser) {
  auto scenario = platform::apply_to_scenario(
      platform::Scenario{},
      {{"installed",
        {{{"path", "/Applications/Firefox.app"}, {"bundle_id", "org.mozilla.firefox"}},
         {{"path", "/Applications/Google Chrome.app"}, {"bundle_id", "com.Google.Chrome"}},
         {{"path", "/Applications/Safari.app"}, {"bundle_id", "com.apple.Safari"}}}},
       {"default_browser", default_browser}});
  // The message is evaluated only when the check fails, so error() is not read while a value is
  // present. A failure here does not stop the test, which goes on with an empty scenario.
  EXPECT_TRUE(scenario.has_value()) << scenario.error();
  return scenario.value_or(platform::Scenario{});
}

TEST(BrowserDefault, NamesTheBrowserAndItsEngine) {
  // The id is reported as the installed app spells it, so com.Google.Chrome keeps its capitals
  // although it is recognised as Chrome. Without an installed default, the id is empty and the
  // name is a general one.
  const std::pair<json, json> cases[] = {
      {"org.mozilla.firefox",
       {{"bundle_id", "org.mozilla.firefox"},
        {"name", "Firefox"},
        {"engine", "unsupported"},
        {"paired", false}}},
      {"com.Google.Chrome",
       {{"bundle_id", "com.Google.Chrome"},
        {"name", "Chrome"},
        {"engine", "chromium"},
        {"paired", false}}},
      {"com.apple.Safari",
       {{"bundle_id", "com.apple.Safari"},
        {"name", "Safari"},
        {"engine", "safari"},
        {"paired", false}}},
      {nullptr,
       {{"bundle_id", ""},
        {"name", "Default browser"},
        {"engine", "unsupported"},
        {"paired", false}}},
      // Registered as the default but not installed: nothing to read an id from.
      {"com.example.gone",
       {{"bundle_id", ""},
        {"name", "Default browser"},
        {"engine", "unsupported"},
        {"paired", false}}},
  };
  for (const auto& [id, expected] : cases) {
    TestHost host(with_default(id));
    auto answer = host.call("browser_default");
    ASSERT_TRUE(answer.has_value()) << id << answer.error();
    // Parsing the dump again makes the comparison independent of key order, which the next test
    // checks on its own.
    EXPECT_EQ(json::parse(answer->dump()), expected) << id;
  }
}

TEST(BrowserDefault, KeepsItsKeysInOrder) {
  TestHost host(with_default(nullptr));
  EXPECT_EQ(said(host.call("browser_default")),
            R"({"bundle_id":"","name":"Default browser","engine":"unsupported","paired":false})");
}

// Sends local_connect_app and waits for its card or its answer.
struct Connecting {
  // Filled in by the callback that start_connect hands to the shell. That callback holds a
  // reference, so a Connecting must outlive its call.
  std::optional<command::CommandResult> answer;
  std::optional<json> card;
};

void start_connect(TestHost& host, Connecting& out, const std::string& app,
                   const std::string& action, std::optional<std::string> actor = std::nullopt) {
  json args = {{"app", app}, {"action", action}};
  if (actor) args["actor"] = *actor;
  // Sent through the shell with a callback because host.call returns only with the result, and the
  // result cannot come before the card is answered. An absent actor is left out of the arguments
  // altogether.
  host.shell.call(shell::PageCall{"local_connect_app", std::move(args), "main",
                                  std::string(context::app_origin),
                                  [&out](command::CommandResult r) { out.answer = std::move(r); }});
  // Stops at an answer as well, so a call that needs no card does not wait for one. The outcome is
  // not checked here; callers assert on card themselves.
  host.pump_until([&] {
    for (const auto& e : host.shell.emitted()) {
      if (e.event == "olvy-grant-request") out.card = json::parse(e.payload.dump());
    }
    return out.card.has_value() || out.answer.has_value();
  });
}

command::CommandResult answer_card(TestHost& host, Connecting& c, bool allow) {
  EXPECT_TRUE(c.card.has_value());
  if (c.card) {
    // The nonce ties this response to the one card that was raised. The response is a call of its
    // own, and the answer to the original call comes through its callback afterwards.
    auto answered =
        host.call("local_grant_request_respond", {{"nonce", (*c.card)["nonce"]}, {"allow", allow}});
    EXPECT_TRUE(answered.has_value()) << answered.error();
  }
  EXPECT_TRUE(host.pump_until([&] { return c.answer.has_value(); }));
  return c.answer.value_or(std::unexpected(std::string("no answer")));
}

TEST(ConnectApp, ABlankNameIsRefusedFirst) {
  TestHost host;
  for (const char* app : {"", "  ", "\t\n"}) {
    EXPECT_EQ(said(host.call("local_connect_app", {{"app", app}, {"action", "x"}})),
              "refused: No app was named to connect.")
        << app;
  }
}

TEST(ConnectApp, AChromiumBrowserWithoutALinkedExtensionRaisesThePairingCard) {
  TestHost host;
  Connecting c;
  start_connect(host, c, "EDGE", "read your tabs");
  ASSERT_TRUE(c.card.has_value());
  // The nonce is copied from the card because the test cannot know it beforehand. Comparing the
  // whole dump also proves that no actor key is present when no companion asked.
  EXPECT_EQ(c.card->dump(), json({{"nonce", (*c.card)["nonce"]},
                                  {"kind", "pairing"},
                                  {"subject", "com.microsoft.edgemac"},
                                  {"bundle_id", ""},
                                  {"display_name", "Edge"},
                                  {"action", "read your tabs"}})
                                .dump());
  // Allowed without a linked extension does not count; declined is the card's refusal.
  auto result = answer_card(host, c, false);
  EXPECT_FALSE(result.has_value());
}

// The companion that asked is named on the card, whichever card it is.
TEST(ConnectApp, TheCardNamesTheCompanionThatAsked) {
  {
    // The inner block ends this host before DrivingHost sets up its own.
    TestHost host;
    Connecting c;
    start_connect(host, c, "Chrome", "read your tabs", "Juno");
    ASSERT_TRUE(c.card.has_value());
    EXPECT_EQ((*c.card)["kind"], "pairing");
    EXPECT_EQ((*c.card)["actor"], "Juno");
    EXPECT_FALSE(answer_card(host, c, false).has_value());
  }
  DrivingHost driving;
  Connecting c;
  start_connect(driving.host, c, "Sketchbook", "draw for you", "Pax");
  ASSERT_TRUE(c.card.has_value());
  EXPECT_EQ((*c.card)["kind"], "app");
  EXPECT_EQ((*c.card)["actor"], "Pax");
  EXPECT_EQ(said(answer_card(driving.host, c, true)), "Sketchbook is connected.");
}

TEST(ConnectApp, SafariInAnyCaseIsCheckedOverAppleEvents) {
  // The name is trimmed and compared without case, and the bundle id serves as well as the name.
  // An empty action is accepted.
  for (const char* name : {"SAFARI", "safari", " com.apple.Safari "}) {
    TestHost host;
    EXPECT_EQ(said(host.call("local_connect_app", {{"app", name}, {"action", ""}})),
              "Safari is connected.")
        << name;
    // The sentence alone would not show that Safari was really asked; the osascript entry in the
    // journal does.
    bool asked = false;
    for (const auto& entry : host.mac->journal().entries()) {
      if (entry["kind"] == "osascript") asked = true;
    }
    EXPECT_TRUE(asked) << name;
  }
}

TEST(ConnectApp, AGrantedRunningAppIsConnectedWithoutACard) {
  DrivingHost driving;
  driving.grant("Pixel Studio");
  // Part of the name in lower case is enough to find the running app, and the answer gives its
  // full name. The empty olvy-driving list shows that connecting does not count as driving.
  EXPECT_EQ(said(driving.host.call("local_connect_app", {{"app", "pixel"}, {"action", "edit"}})),
            "Pixel Studio is connected.");
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
  EXPECT_TRUE(driving.events("olvy-driving").empty());
}

TEST(ConnectApp, AnUngrantedRunningAppIsConnectedOnceItsCardIsAllowed) {
  DrivingHost driving;
  Connecting c;
  start_connect(driving.host, c, "Sketchbook", "draw for you");
  ASSERT_TRUE(c.card.has_value());
  EXPECT_EQ((*c.card)["kind"], "app");
  // The subject is the bundle id of the app that was matched, not the name the caller typed.
  EXPECT_EQ((*c.card)["subject"], "com.example.sketchbook");
  EXPECT_EQ((*c.card)["action"], "draw for you");
  EXPECT_FALSE(c.card->contains("actor"));
  EXPECT_EQ(said(answer_card(driving.host, c, true)), "Sketchbook is connected.");
}

TEST(ConnectApp, AnAppThatIsNotRunningIsNotConnected) {
  DrivingHost driving;
  EXPECT_EQ(said(driving.host.call("local_connect_app", {{"app", "Calendar"}, {"action", ""}})),
            "refused: No running app matches \"Calendar\". Open it, then ask to connect it again.");
  // The search for a running app comes before the card, so the user is not asked about an app that
  // cannot be connected.
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
}

}  // namespace
}  // namespace olvy_os::local::connect
