#pragma once

#include <span>
#include <string_view>

#include "command/row.hpp"

namespace olvy_os::main {

// The shell commands a page may call by "plugin:<group>|<name>" that this host
// carries out, in registration order. Whether a page may call one at all is
// the access list's decision (context::is_plugin_command_allowed).
std::span<const command::Command> shell_command_table();

// The shell command with exactly this name, or null.
const command::Command* find_shell_command(std::string_view name);

}  // namespace olvy_os::main
