#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command/context.hpp"

namespace olvy_os::main {

// Where a command runs: on the main thread, as a task on the async runtime,
// or as a task whose whole body (it may wait for the user) runs on the
// blocking pool.
enum class Mode { sync, async, waits_for_user };

// Receives a command's one answer, on the main thread.
using Answer = std::function<void(CommandResult)>;

struct Command;

// Reads the arguments, runs the handler where its mode says and answers once.
using CommandRunner = void (*)(const Command& command, CommandContext context,
                               const nlohmann::json& arguments, Answer answer);

struct Command {
  static constexpr std::size_t max_arguments = 12;

  std::string_view name;
  Mode mode;
  std::array<std::string_view, max_arguments> keys;  // argument keys in reading order
  std::size_t key_count;
  CommandRunner run;
  bool built = true;  // false while the command answers "`<name>` is not available yet."

  std::span<const std::string_view> argument_keys() const { return {keys.data(), key_count}; }
};

// Every command of the program, in registration order.
std::span<const Command> command_table();

// The command with exactly this name (byte for byte), or null.
const Command* find_command(std::string_view name);

}  // namespace olvy_os::main
