/*
 * Checks gate_app, which takes a bundle id and a name and returns the sentence refusing the app,
 * or nothing when it may be read. The bundle id makes the decision and the name merely supplies
 * the wording.
 */
#include "local/screen/gate.hpp"

#include <gtest/gtest.h>

namespace olvy_os::local::screen {
namespace {

const std::string tail =
    " is off limits — terminals, System Settings, Keychain Access and password managers are never "
    "readable, whatever the request.";

TEST(ScreenGate, RefusesUnidentifiableAndOffLimitsAppsAndPassesTheRest) {
  struct Case {
    const char* label;
    std::optional<std::string> bundle_id;
    std::optional<std::string> name;
    std::optional<std::string> expected;
  };
  // An app without a bundle id gets the same sentence whatever its name. Case is ignored in ids,
  // so the capitals still match. A name of blanks becomes "That app", but " iTerm " keeps its
  // spaces, giving " iTerm " followed by tail.
  const Case cases[] = {
      {"no bundle id", std::nullopt, "Render Helper",
       "That app could not be identified, so it was not read."},
      {"no bundle id, block-listed name", std::nullopt, "Terminal",
       "That app could not be identified, so it was not read."},
      {"terminal", "com.apple.Terminal", "Terminal", "Terminal" + tail},
      {"bundle id in capitals", "COM.APPLE.KEYCHAINACCESS", "Keychain Access",
       "Keychain Access" + tail},
      {"password manager prefix", "com.1password.1password", "1Password 8", "1Password 8" + tail},
      {"name kept untrimmed", "com.googlecode.iterm2", " iTerm ", " iTerm " + tail},
      {"blank name", "com.apple.systempreferences", " \t", "That app" + tail},
      {"no name", "com.apple.Terminal", std::nullopt, "That app" + tail},
      {"ordinary app", "com.example.PixelStudio", "Pixel Studio", std::nullopt},
      {"ordinary app without a name", "com.apple.Notes", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gate_app(c.bundle_id, c.name), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace olvy_os::local::screen
