/*
 * Calls the blocking typing and chord functions directly and checks the returned sentence, the key
 * events posted to the simulated Mac and the driving events sent to the interface. Much of it is
 * about order: a bad chord or empty text is refused before permissions are looked at, off-limits
 * apps before a grant is asked for, and secure input before driving is announced. Once driving has
 * been announced, an end event has to follow even when posting fails.
 */
#include "local/input/keyboard.hpp"

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"
#include "local/input/chord.hpp"

// Typing and key chords on the two-monitor scenario, with Pixel Studio (pid
// 802) and Notes (801) granted and Sketchbook (805) not.
namespace olvy_os::local::input {
namespace {

using olvy_os::testing::DrivingHost;
using olvy_os::testing::said;

// said() puts "refused: " before an error, so one string can stand for either side of the result.
const std::string secure_text =
    "refused: A password prompt has secure input right now — refusing to send any keystroke.";

// Starts each test with two granted apps, so a grant card is at stake only for some other app.
// press and type pass Juno as the actor, the name the driving events then carry.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    driving.grant("Notes");
    driving.grant("Pixel Studio");
  }
  std::expected<std::string, std::string> press(const std::string& app, const std::string& chord) {
    return press_keys_blocking(driving.app, app, chord, std::string("Juno"));
  }
  std::expected<std::string, std::string> type(const std::string& app, const std::string& text) {
    return type_text_blocking(driving.app, app, text, std::string("Juno"));
  }

  DrivingHost driving;
};

TEST_F(Keyboard, PressesChordsModifiersFirstAndReleasesThemInReverse) {
  struct Case {
    std::string chord;
    std::string expected;
    std::vector<std::string> posted;
  };
  // The sentence repeats the chord as it was passed in, which is why " Ctrl + ALT + delete" leaves
  // two spaces after "Pressed". Modifier presses follow the parser's order and not the typed one:
  // option (58) goes down before control (59).
  const Case cases[] = {
      {"cmd+shift+t",
       "Pressed cmd+shift+t in Pixel Studio.",
       {"802 key 55 down command,shift", "802 key 56 down command,shift",
        "802 key 17 down command,shift", "802 key 17 up command,shift", "802 key 56 up",
        "802 key 55 up"}},
      {"return", "Pressed return in Pixel Studio.", {"802 key 36 down", "802 key 36 up"}},
      {" Ctrl + ALT + delete",
       "Pressed  Ctrl + ALT + delete in Pixel Studio.",
       {"802 key 58 down option,control", "802 key 59 down option,control",
        "802 key 51 down option,control", "802 key 51 up option,control", "802 key 59 up",
        "802 key 58 up"}},
      {"super+meta+c",
       "Pressed super+meta+c in Pixel Studio.",
       {"802 key 55 down command", "802 key 8 down command", "802 key 8 up command",
        "802 key 55 up"}},
      {"cmd+a+b", "refused: More than one non-modifier key in \"cmd+a+b\".", {}},
      {"cmd+shift", "refused: No key to press in \"cmd+shift\".", {}},
      {"cmd+F13",
       "refused: \"f13\" is not a key Kesh can press. Allowed: letters, digits, and named keys "
       "like "
       "return, tab, escape, arrows, delete.",
       {}},
  };
  for (const auto& c : cases) {
    // Only the journal is cleared between cases. Driving events pile up, so front() after the loop
    // is still the first case's.
    driving.host.mac->journal().clear();
    EXPECT_EQ(said(press("pixel", c.chord)), c.expected) << c.chord;
    EXPECT_EQ(driving.posted(), c.posted) << c.chord;
  }
  EXPECT_EQ(
      driving.events("olvy-driving").front(),
      R"({"active":true,"action":"Pressing cmd+shift+t in Pixel Studio","stopped":false,"actor":"Juno"})");
}

TEST_F(Keyboard, ABadChordIsRefusedBeforeAnyPermissionOrCard) {
  // Two other reasons to refuse are in place, no accessibility and an ungranted app, so these
  // answers show that the input itself is checked first.
  driving.host.mac->set_accessibility_trusted(false);
  EXPECT_EQ(said(press("Sketchbook", "cmd+a+b")),
            "refused: More than one non-modifier key in \"cmd+a+b\".");
  EXPECT_EQ(said(type("Sketchbook", "")), "refused: Nothing to type.");
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
}

TEST_F(Keyboard, AKeyEventThatFailsNeverLeavesAModifierHeld) {
  // Posting order for cmd+shift+t: 1 cmd down, 2 shift down, 3 t down, 4 t up,
  // 5 shift up, 6 cmd up.
  struct Case {
    // Number of the event that fails, counted from 1 within one press.
    int failing;
    std::vector<std::string> posted;
  };
  const std::string cmd_down = "802 key 55 down command,shift",
                    shift_down = "802 key 56 down command,shift",
                    t_down = "802 key 17 down command,shift", t_up = "802 key 17 up command,shift",
                    shift_up = "802 key 56 up", cmd_up = "802 key 55 up";
  // With event 1 failing nothing is down, so nothing is released. With 2, shift never went down
  // and only cmd is let go. With 3 there is no t to release. From 4 on it is a release that fails,
  // and it still appears in the list because it is tried again; the posted events then match a
  // full press, but the call reports the failure.
  const Case cases[] = {
      {1, {}},
      {2, {cmd_down, cmd_up}},
      {3, {cmd_down, shift_down, shift_up, cmd_up}},
      {4, {cmd_down, shift_down, t_down, t_up, shift_up, cmd_up}},
      {5, {cmd_down, shift_down, t_down, t_up, shift_up, cmd_up}},
      {6, {cmd_down, shift_down, t_down, t_up, shift_up, cmd_up}},
  };
  for (const auto& c : cases) {
    driving.host.mac->journal().clear();
    driving.input.fail({c.failing});
    EXPECT_EQ(said(press("Pixel Studio", "cmd+shift+t")),
              "refused: macOS could not create the key event.")
        << "event " << c.failing;
    EXPECT_EQ(driving.posted(), c.posted) << "event " << c.failing;
    // Driving ends even when the press fails, so the interface is not left showing it as active.
    EXPECT_EQ(driving.events("olvy-driving").back(),
              R"({"active":false,"action":"","stopped":false,"actor":"Juno"})");
  }
}

TEST_F(Keyboard, TypesTheWholeTextInOneEventCountingScalarValues) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  // The five letters of the word, the space and the emoji make 7, although the text takes 8 UTF-16
  // units. The app name is trimmed and matched without regard to case.
  EXPECT_EQ(said(type("  notes ", "héllo " + emoji)), "Typed 7 characters into Notes.");
  EXPECT_EQ(driving.posted(), std::vector<std::string>{"801 key 0 down text héllo " + emoji});
  EXPECT_EQ(driving.events("olvy-driving"),
            (std::vector<std::string>{
                R"({"active":true,"action":"Typing in Notes","stopped":false,"actor":"Juno"})",
                R"({"active":false,"action":"","stopped":false,"actor":"Juno"})"}));
}

TEST_F(Keyboard, CapsTypingAtFiveThousandCharacters) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string cap =
      "refused: That is more text than Kesh will type in one go (5000 char cap).";
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"exactly 5000", std::string(5000, 'a'), "Typed 5000 characters into Notes."},
      {"5001", std::string(5001, 'a'), cap},
      // 5000 characters in 5001 UTF-16 units.
      {"4999 and an emoji", std::string(4999, 'a') + emoji, "Typed 5000 characters into Notes."},
      {"5000 and an emoji", std::string(5000, 'a') + emoji, cap},
      {"empty", "", "refused: Nothing to type."},
  };
  for (const auto& c : cases) {
    driving.host.mac->journal().clear();
    EXPECT_EQ(said(type("Notes", c.text)), c.expected) << c.label;
    // Even 5000 characters go out as one event; a refused text posts none.
    EXPECT_EQ(driving.posted().size(), c.expected.starts_with("Typed") ? 1u : 0u) << c.label;
  }
}

TEST_F(Keyboard, RefusesTargetsItMayNotTypeInto) {
  const std::string off_limits =
      " is off limits — terminals, System Settings, Keychain Access and password managers are "
      "never "
      "readable, whatever the request.";
  struct Case {
    const char* app;
    std::string expected;
  };
  // An unmatched name is quoted after trimming. The host is caught by its display name, with case
  // ignored, and by its identifier too. The last app does match a running one but cannot be
  // identified, which has its own sentence.
  const Case cases[] = {
      {"  Nothing Here ", "refused: No running app matches \"Nothing Here\"."},
      {"olvy os", "refused: Olvy OS never types into its own window."},
      {"com.vezira.app", "refused: Olvy OS never types into its own window."},
      {"terminal", "refused: Terminal" + off_limits},
      {"Render Helper", "refused: That app could not be identified, so it was not read."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(said(type(c.app, "hi")), c.expected) << c.app;
    EXPECT_EQ(said(press(c.app, "return")), c.expected) << c.app;
  }
  EXPECT_TRUE(driving.posted().empty());
  EXPECT_TRUE(driving.events("olvy-driving").empty());
  EXPECT_TRUE(driving.events("olvy-grant-request").empty());
}

TEST_F(Keyboard, SecureInputRefusesRightBeforePosting) {
  driving.host.mac->set_secure_input(true);
  EXPECT_EQ(said(type("Notes", "hi")), secure_text);
  EXPECT_EQ(said(press("Notes", "cmd+s")), secure_text);
  EXPECT_TRUE(driving.posted().empty());
  // No start event either: the check comes before driving is announced.
  EXPECT_TRUE(driving.events("olvy-driving").empty());
}

TEST_F(Keyboard, AKeyboardEventThatCannotBeCreatedIsReported) {
  driving.input.fail({1});
  EXPECT_EQ(said(type("Notes", "hi")), "refused: macOS could not create the keyboard event.");
  EXPECT_TRUE(driving.posted().empty());
  // Start and end: driving had been announced when the event failed, and it is closed again.
  EXPECT_EQ(driving.events("olvy-driving").size(), 2u);
}

TEST(KeyboardCards, AnUngrantedAppGetsACardNamingTheTyping) {
  // A host of its own, without the fixture's grants. The typing call waits while the card is
  // answered, and true allows it, so the same call goes on to type.
  DrivingHost driving;
  auto result = driving.answering_card(
      [&] { return type_text_blocking(driving.app, "sketch", "ok", std::string("Juno")); }, true,
      [] {});
  EXPECT_EQ(said(result), "Typed 2 characters into Sketchbook.");
  auto cards = driving.events("olvy-grant-request");
  ASSERT_EQ(cards.size(), 1u);
  auto card = nlohmann::json::parse(cards[0]);
  EXPECT_EQ(card["action"], "type into Sketchbook");
  EXPECT_EQ(card["display_name"], "Sketchbook");
  EXPECT_EQ(card["actor"], "Juno");
  EXPECT_EQ(driving.posted(), std::vector<std::string>{"805 key 0 down text ok"});
}

}  // namespace
}  // namespace olvy_os::local::input
