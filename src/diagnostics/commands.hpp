#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "command/context.hpp"

namespace olvy_os::shell {
class Shell;
}

// The interface's four commands around the log file: its path, its last part,
// showing it in the file manager, and writing the page's own lines into it.
namespace olvy_os::diagnostics {

inline constexpr std::uint64_t default_tail_bytes = 65'536;
inline constexpr std::uint64_t max_tail_bytes = 262'144;

// The application log folder joined with "olvy-os.log". Creates nothing.
std::filesystem::path log_file_path();

// The end of the file: at most min(max_bytes, 262,144) bytes (65,536 when
// not given), as text with invalid UTF-8 replaced. When the file was cut, the
// text starts after the first line feed, unless it holds none. A file that
// cannot be opened answers the empty text.
command::Result<std::string> read_log_tail(const std::filesystem::path& file,
                                           std::optional<std::uint64_t> max_bytes);

// Shows the file's folder with the shell's opener, creating the folder when
// the file does not exist yet.
command::Result<void> reveal_log_file(shell::Shell& shell, const std::filesystem::path& file);

// Cleans the page's scope and message, masks secret-looking words and writes
// one record "[{scope}] {message}" with target "webview" at level error
// ("error"), warn ("warn") or info (anything else). Never fails.
void log_from_webview(std::string_view level, std::string_view scope, std::string_view message);

namespace commands {

command::Result<std::string> diagnostics_log_path(const command::CommandContext& ctx);
command::Result<std::string> read_log_tail(const command::CommandContext& ctx,
                                           command::opt<std::uint64_t> max_bytes);
command::Result<void> reveal_log_file(const command::CommandContext& ctx);
command::Result<void> log_from_webview(const command::CommandContext& ctx, std::string level,
                                       std::string scope, std::string message);

}  // namespace commands
}  // namespace olvy_os::diagnostics
