#pragma once

#include <string>
#include <vector>

#include "command/context.hpp"
#include "local_fs/reads.hpp"

// The local file commands, all synchronous: `path` is a page's text, gated
// before anything touches the file system.
namespace olvy_os::local_fs::commands {

command::Result<std::vector<DirEntry>> local_read_dir(const command::CommandContext& ctx,
                                                      std::string path);
command::Result<std::string> local_read_text_file(const command::CommandContext& ctx,
                                                  std::string path);
command::Result<std::string> local_read_file_base64(const command::CommandContext& ctx,
                                                    std::string path);

// Opens a file or folder the access test allows with its default application;
// addresses and network shares are refused by their text first. The opener
// gets the canonical absolute path, so no text can read as one of its options.
command::Result<void> open_file(const command::CommandContext& ctx, std::string path);

}  // namespace olvy_os::local_fs::commands
