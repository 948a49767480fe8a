#include <gtest/gtest.h>

#include "local/consent/block_list.hpp"

namespace olvy_os::local::consent {
namespace {

TEST(BlockList, BlocksTerminalsToolsAndPasswordManagersWhateverTheirCase) {
  struct Case {
    const char* text;
    bool blocked;
  };
  const Case cases[] = {
      // bundle-identifier prefixes, after lower-casing
      {"com.apple.Terminal", true},
      {"COM.APPLE.TERMINAL", true},
      {"com.apple.systempreferences.extra", true},
      {"com.googlecode.iterm2", true},
      {"com.apple.dt.Xcode", true},
      {"com.1password.1password", true},
      {"com.apple.Notes", false},
      {"com.apple.Safari", false},
      {"com.apple.console2", true},  // a prefix, so longer identifiers are caught too
      // program names match exactly, not as prefixes
      {"cmd", true},
      {"CMD", true},
      {"cmd2", false},
      {"xcmd", false},
      {"winstore.app", true},
      {"devenv", true},
      // password-manager name prefixes
      {"1Password 7", true},
      {"KeePassXC", true},
      {"enpa", false},
      {"Enpass", true},
      // full Unicode lower-casing: KELVIN SIGN lowers to "k"
      {"\xE2\x84\xAA"
       "eePass",
       true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_blocked_bundle(c.text), c.blocked) << c.text;
  }
}

}  // namespace
}  // namespace olvy_os::local::consent
