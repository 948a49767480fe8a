#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace olvy_os::command {
class App;
}

// Opening a path with its default application and writing a text file, both
// only where the user has granted access (a folder card otherwise). The driving
// gate has run before either body; both block (the card, the opener, the disk):
// blocking pool only.
namespace olvy_os::local::act {

// The most a single write puts on disk, in bytes of UTF-8.
inline constexpr std::size_t max_write_bytes = 52'428'800;

std::expected<std::string, std::string> open_path_blocking(const command::App& app,
                                                           std::string_view path,
                                                           const std::optional<std::string>& actor);

std::expected<std::string, std::string> write_file_blocking(
    const command::App& app, std::string_view path, std::string_view content,
    const std::optional<std::string>& actor);

// Replaces `target` (canonical, at or under the canonical folder `base`) with
// `content` through a temporary file in its folder that is renamed onto it, so
// a failure part-way leaves the old file whole. The folder is opened beneath
// `base` with no link crossed and both names are taken in it, so whatever is
// renamed meanwhile the file lands where it was checked. An existing file
// keeps its permission bits; a new one gets the usual ones for the process.
// The folder must exist. Answers the system's description of a failure.
std::expected<void, std::string> replace_file(const std::filesystem::path& base,
                                              const std::filesystem::path& target,
                                              std::string_view content);

}  // namespace olvy_os::local::act
