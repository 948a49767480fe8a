#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/context.hpp"
#include "workspace/dialog_grants.hpp"

// The chooser and export commands. The pickers wait for the user and run on
// the blocking pool (the chooser itself is shown on the main thread); the
// writes are synchronous.
namespace olvy_os::workspace::commands {

command::Result<std::optional<DialogGrantResult>> pick_save_path(const command::CommandContext& ctx,
                                                                 std::string default_name);
command::Result<std::optional<DialogGrantResult>> pick_folder_path(
    const command::CommandContext& ctx);
command::Result<void> ensure_folder_at_path(const command::CommandContext& ctx, std::string path,
                                            std::string token);
command::Result<void> export_to_path(const command::CommandContext& ctx, std::string content,
                                     std::string filename, std::string target_path,
                                     std::string token);
command::Result<void> export_bytes_to_path(const command::CommandContext& ctx,
                                           std::vector<std::uint8_t> bytes, std::string target_path,
                                           std::string token);

}  // namespace olvy_os::workspace::commands
