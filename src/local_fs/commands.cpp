#include "local_fs/commands.hpp"

#include <fcntl.h>

#include "command/app.hpp"
#include "platform/services.hpp"
#include "posix/beneath.hpp"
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
  // The opener is handed the one path the gate checked and found, link-free,
  // inside a grant; it opens by that name, as a double-click would.
  // A picked file is consent to read it, not to hand it to another program.
  static const workspace::PickedFiles none;
  auto gated = gate(path, none, O_PATH);
  if (!gated) {
    if (gated.error().outside) return std::unexpected(outside);
    return std::unexpected("Failed to open file: " + posix::error_text(gated.error().error));
  }
  if (auto opened = ctx.app.machine().opener.open(gated->canonical.native()); !opened)
    return std::unexpected("Failed to open file: " + opened.error());
  return {};
}

}  // namespace olvy_os::local_fs::commands
