#include "shell/accelerator.hpp"

#include <gtest/gtest.h>

namespace olvy_os::shell {
namespace {

TEST(Accelerator, TurnsMenuShortcutsIntoGtkAccelerators) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl+0", "<Control>0"},
      {"CmdOrCtrl+Shift+F", "<Control><Shift>f"},
      {"cmdorctrl+shift+f", "<Control><Shift>f"},
      {"Cmd+Q", "<Control>q"},
      {"Ctrl+Alt+Delete", "<Control><Alt>Delete"},
      {"Alt+F4", "<Alt>F4"},
      {"CmdOrCtrl++", "<Control>plus"},
      {"CmdOrCtrl+Ctrl+W", "<Control>w"},
      {"F12", "F12"},
      {"Shift+Escape", "<Shift>Escape"},
  };
  for (auto [shortcut, gtk] : rows) {
    auto text = gtk_accelerator(shortcut);
    ASSERT_TRUE(text.has_value()) << shortcut << ": " << text.error();
    EXPECT_EQ(*text, gtk) << shortcut;
  }
}

TEST(Accelerator, ExplainsWhatItCannotRead) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", "The shortcut '' names no key."},
      {"CmdOrCtrl+", "The shortcut 'CmdOrCtrl+' names no key."},
      {"Hyper+K", "The shortcut 'Hyper+K' has an unknown modifier 'Hyper'."},
      {"CmdOrCtrl+F99", "The shortcut key 'F99' has no name here."},
  };
  for (auto [shortcut, sentence] : rows) {
    auto text = gtk_accelerator(shortcut);
    ASSERT_FALSE(text.has_value()) << shortcut;
    EXPECT_EQ(text.error(), sentence) << shortcut;
  }
}

}  // namespace
}  // namespace olvy_os::shell
