/*
 * Adapts the chooser and export functions of the enclosing workspace namespace to the command
 * layer: each command takes the app from its context, passes its arguments on and returns the
 * answer or error as it came. The pickers hand out a token, and the writes take one back together
 * with the path it must cover.
 */
#include "workspace/dialog_commands.hpp"

#include <string_view>

namespace olvy_os::workspace::commands {

command::Result<std::optional<DialogGrantResult>> pick_save_path(const command::CommandContext& ctx,
                                                                 std::string default_name) {
  // The `workspace::` qualifier is needed: the command of the same name in this namespace would
  // hide the outer function.
  return workspace::pick_save_path(ctx.app, std::move(default_name));
}

command::Result<std::optional<DialogGrantResult>> pick_folder_path(
    const command::CommandContext& ctx) {
  return workspace::pick_folder_path(ctx.app);
}

command::Result<void> ensure_folder_at_path(const command::CommandContext& ctx, std::string path,
                                            std::string token) {
  return workspace::ensure_folder_at_path(ctx.app, path, token);
}

command::Result<void> export_to_path(const command::CommandContext& ctx, std::string content,
                                     std::string filename, std::string target_path,
                                     std::string token) {
  return workspace::export_to_path(ctx.app, content, filename, target_path, token);
}

command::Result<void> export_bytes_to_path(const command::CommandContext& ctx,
                                           std::vector<std::uint8_t> bytes, std::string target_path,
                                           std::string token) {
  // A view over the vector's own storage: nothing is copied, and the explicit length carries zero
  // bytes through.
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return workspace::export_to_path(ctx.app, raw, {}, target_path, token);
}

}  // namespace olvy_os::workspace::commands
