#pragma once

#include <span>
#include <string_view>

#include "command/row.hpp"

namespace olvy_os::main {

// Every command of the program, in registration order.
std::span<const command::Command> command_table();

// The command with exactly this name (byte for byte), or null.
const command::Command* find_command(std::string_view name);

}  // namespace olvy_os::main
