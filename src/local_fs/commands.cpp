#include "local_fs/commands.hpp"

#include <filesystem>

#include "command/app.hpp"
#include "platform/services.hpp"
#include "workspace/access.hpp"
#include "workspace/picked_files.hpp"

namespace olvy_os::local_fs::commands {

command::Result<std::vector<DirEntry>> local_read_dir(const command::CommandContext& ctx,
                                                      std::string path) {
  return read_dir(path, ctx.app.state<workspace::PickedFiles>());
}

command::Result<std::string> local_read_text_file(const command::CommandContext& ctx,
                                                  std::string path) {
  return read_text_file(path, ctx.app.state<workspace::PickedFiles>());
}

command::Result<std::string> local_read_file_base64(const command::CommandContext& ctx,
                                                    std::string path) {
  return read_file_base64(path, ctx.app.state<workspace::PickedFiles>());
}

command::Result<void> open_file(const command::CommandContext& ctx, std::string path) {
  const std::string_view text = path;
  if (text.find("://") != std::string_view::npos || text.starts_with("javascript:") ||
      text.starts_with("data:")) {
    return std::unexpected(std::string("URLs and custom schemes are not allowed"));
  }
  if (text.starts_with("\\\\") || text.starts_with("//"))
    return std::unexpected(std::string("UNC paths are not allowed"));
  const std::string outside = "Path is outside the workspace and granted folders";
  const std::filesystem::path given{path};
  if (!workspace::is_path_accessible_canonical(given)) return std::unexpected(outside);
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(given, ec);
  if (ec) return std::unexpected(outside);
  if (auto opened = ctx.app.machine().opener.open(canonical.native()); !opened)
    return std::unexpected("Failed to open file: " + opened.error());
  return {};
}

}  // namespace olvy_os::local_fs::commands
