#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command/args.hpp"
#include "command/context.hpp"
#include "local/screen/describe.hpp"
#include "runtime/asio.hpp"

// The Accessibility permission as the interface sees it, and the reading
// commands, whose bodies run on the blocking pool.
namespace olvy_os::local::screen::commands {

asio::awaitable<command::Result<command::JsonText>> local_describe_screen(
    const command::CommandContext& ctx, command::opt<std::string> app,
    command::opt<std::uint64_t> max_elements, command::opt<std::string> monitor);

asio::awaitable<command::Result<std::vector<FoundElement>>> local_find_on_screen(
    const command::CommandContext& ctx, std::string query, command::opt<std::string> app,
    command::opt<std::string> monitor);

asio::awaitable<command::Result<std::vector<AppSummary>>> local_list_apps(
    const command::CommandContext& ctx);

// Whether this process is a trusted accessibility client. Never prompts.
command::Result<bool> local_accessibility_status(const command::CommandContext& ctx);

// Lets the system show its Accessibility prompt; answers whether the process
// is trusted now.
command::Result<bool> local_accessibility_request(const command::CommandContext& ctx);

// Opens the Accessibility pane of System Settings.
command::Result<void> local_open_accessibility_settings(const command::CommandContext& ctx);

}  // namespace olvy_os::local::screen::commands
