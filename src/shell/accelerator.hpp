#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace olvy_os::shell {

// Turns a shortcut in the menu's notation ("CmdOrCtrl+Shift+F", "CmdOrCtrl+,")
// into GTK's accelerator text ("<Control><Shift>f", "<Control>comma").
// "CmdOrCtrl" and "Cmd" are the Control key here. Fails on an unknown
// modifier, a missing key or a key GTK has no name for.
std::expected<std::string, std::string> gtk_accelerator(std::string_view shortcut);

}  // namespace olvy_os::shell
