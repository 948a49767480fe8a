#include <functional>

#include <gtest/gtest.h>

#include "local/act/driving.hpp"
#include "local/driving_fixture.hpp"
#include "local/input/keyboard.hpp"
#include "local/pointer/pointer.hpp"

// STOP pressed while an action waits for its consent card: the action has
// passed the gate already, but it must post nothing once the card is allowed.
namespace olvy_os::local::act {
namespace {

using olvy_os::testing::DrivingHost;
using olvy_os::testing::said;

const std::string stop_text =
    "refused: The user hit STOP — no more actions run on this Mac until they resume from the "
    "driving indicator.";

TEST(StopDuringACard, AnAllowedCardAfterStopPostsNothing) {
  using Body = std::function<std::expected<std::string, std::string>(const command::App&)>;
  struct Case {
    const char* label;
    Body body;
  };
  // Sketchbook (pid 805) is not granted, so each action raises its card.
  const Case cases[] = {
      {"press keys",
       [](const command::App& app) {
         return input::press_keys_blocking(app, "Sketchbook", "cmd+s", std::string("Juno"));
       }},
      {"type",
       [](const command::App& app) {
         return input::type_text_blocking(app, "Sketchbook", "hello", std::string("Juno"));
       }},
      {"click",
       [](const command::App& app) {
         return pointer::click_at_blocking(app, "right", 0.25, 0.75, false, std::string("Juno"));
       }},
      {"scroll",
       [](const command::App& app) {
         return pointer::scroll_at_blocking(app, "right", 0.25, 0.75, -3, 0, std::string("Juno"));
       }},
  };
  for (const auto& c : cases) {
    DrivingHost driving;
    auto result = driving.answering_card([&] { return c.body(driving.app); }, true,
                                         [&] { panic_stop(driving.app); });
    EXPECT_EQ(said(result), stop_text) << c.label;
    EXPECT_TRUE(driving.posted().empty()) << c.label;
    // Only STOP's own event: the indicator never came on.
    EXPECT_EQ(driving.events("olvy-driving"),
              std::vector<std::string>{R"({"active":false,"action":"stopped","stopped":true})"})
        << c.label;
  }
}

TEST(StopDuringACard, ThroughTheCommandsTheKeysOfAStoppedPressAreNeverPosted) {
  olvy_os::testing::TempDir home;
  using olvy_os::testing::call;
  auto run = olvy_os::testing::invoke(
      home, {call("local_press_keys", {{"app", "Sketchbook"}, {"chord", "cmd+s"}}),
             // STOP only once the card is open: before it, the gate alone refuses.
             nlohmann::json{{"await_card", "app"}}, nlohmann::json{{"cmd", "local_panic_stop"}},
             nlohmann::json{{"respond", {{"kind", "app"}, {"allow", true}}}}});
  ASSERT_EQ(run.answers.size(), 3u);
  EXPECT_EQ("refused: " + run.answers[0].value("err", std::string()), stop_text) << run.answers[0];
  EXPECT_TRUE(run.journal.empty());
  for (const auto& payload : run.payloads("olvy-driving")) {
    EXPECT_EQ(payload["active"], false) << payload;
  }
}

}  // namespace
}  // namespace olvy_os::local::act
