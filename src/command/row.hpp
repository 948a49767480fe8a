#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command/context.hpp"

namespace olvy_os::command {

// Where a command runs. Arguments are always read first, where the first
// step runs.
enum class Mode {
  sync,                // on the main thread, answered before the dispatch returns
  async,               // a task on the runtime's thread
  blocking,            // the whole body on the blocking pool (it may wait for the user)
  gate_then_blocking,  // the row's gate on the runtime's thread, then the body on the blocking pool
};

// Receives a command's one answer, on the main thread.
using Answer = std::function<void(CommandResult)>;

struct Command;

// Reads the arguments, runs the handler where its mode says and answers once.
using CommandRunner = void (*)(const Command& command, CommandContext context,
                               const nlohmann::json& arguments, Answer answer);

// Reads the arguments as the row's runner does, and runs nothing: the
// sentence the page would get for them, if any.
using ArgumentCheck = std::expected<void, std::string> (*)(const Command& command,
                                                           const nlohmann::json& arguments);

struct Command {
  static constexpr std::size_t max_arguments = 12;

  std::string_view name;
  Mode mode;
  std::array<std::string_view, max_arguments> keys;  // argument keys in reading order
  std::size_t key_count;
  CommandRunner run;
  bool built = true;  // false while the command answers "`<name>` is not available yet."
  ArgumentCheck check = nullptr;

  std::span<const std::string_view> argument_keys() const { return {keys.data(), key_count}; }
};

}  // namespace olvy_os::command
