/*
 * Finds the tool through PATH and a fixed list of install locations, and decides whether a path
 * given by the user may be run. Validation resolves links first and then requires the result to
 * equal a resolved hit from those same two sources, so a given path can choose among known
 * installations but not add one. Launching falls back to the search when the path is refused,
 * whereas asking for the version gives up. Nothing is cached: each call looks at the environment
 * and the disk again.
 */
#include "claude_bridge/locate.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "text/ascii.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr const char* tool_name = "claude";

// A link whose target is gone counts as missing, and so does a path that cannot be examined.
bool exists_following_links(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Resolving needs the path to exist, so locations without an installation simply drop out of the
// caller's list.
std::optional<std::filesystem::path> canonical_or_nothing(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

}  // namespace

std::optional<std::filesystem::path> known_home() {
  // An empty HOME is treated as unset; otherwise the home locations would turn into paths relative
  // to the current folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid());
      entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
    // The entry points to storage that a later lookup may overwrite, so the folder is copied into
    // a path right away.
    return entry->pw_dir;
  }
  return std::nullopt;
}

// The order is a preference, because first_existing_candidate stops at the first hit: system-wide
// locations win over those in the home folder.
std::vector<std::filesystem::path> get_candidate_paths(
    const std::optional<std::filesystem::path>& home) {
  std::vector<std::filesystem::path> paths = {"/usr/local/bin/claude", "/usr/bin/claude",
                                              "/opt/homebrew/bin/claude"};
  if (home) {
    paths.push_back(*home / ".claude/local/claude");
    paths.push_back(*home / ".claude/local/bin/claude");
    paths.push_back(*home / ".npm/bin/claude");
    paths.push_back(*home / ".nvm/versions/node" / "current/bin/claude");
  }
  return paths;
}

std::vector<std::filesystem::path> get_candidate_paths() {
  return get_candidate_paths(known_home());
}

std::optional<std::filesystem::path> first_existing_candidate() {
  for (const auto& candidate : get_candidate_paths()) {
    if (exists_following_links(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_on_search_path() {
  const char* search = std::getenv("PATH");
  if (search == nullptr) return std::nullopt;
  std::string_view rest(search);
  while (true) {
    // "/a::/b" gives "/a", an empty entry and "/b". For the last entry `end` is npos and substr
    // takes all that remains.
    const auto end = rest.find(':');
    std::string_view entry = rest.substr(0, end);
    // An empty entry is the current folder, as the shell reads it.
    const std::filesystem::path folder = entry.empty() ? "." : std::filesystem::path(entry);
    const std::filesystem::path candidate = folder / tool_name;
    struct stat info {};
    // The regular-file test matters because a folder named claude can also pass the X_OK check.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    // Must come before remove_prefix: npos + 1 wraps to 0, which would read the last entry
    // forever.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, std::string> validate_claude_binary(const std::string& path) {
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(path, ec);
  if (ec) {
    return std::unexpected("Path does not exist or could not be canonicalized: " + ec.message());
  }
  // The name is taken after links are resolved, so a link called claude that leads to "cli.js" is
  // refused with "got cli.js".
  const std::string name = canonical.filename().native();
  // The root folder is one path that resolves well yet has no file name.
  if (name.empty() || !files::is_valid_utf8(name)) {
    return std::unexpected(std::string("Path has no valid file name"));
  }
  if (name != tool_name) return std::unexpected("File name must be claude, got " + name);
  struct stat info {};
  if (::stat(canonical.c_str(), &info) != 0) {
    return std::unexpected(std::string("Could not read file metadata: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("Path is not a file"));
  // One execute bit of the three is enough: 0744 leaves 0100 and passes, 0644 leaves 0.
  if ((info.st_mode & 0111) == 0) return std::unexpected(std::string("File is not executable"));

  // Both sides of the comparison are canonical, so two links to one installation compare equal.
  std::vector<std::filesystem::path> allowed;
  if (auto hit = find_on_search_path()) {
    if (auto resolved = canonical_or_nothing(*hit)) allowed.push_back(*resolved);
  }
  for (const auto& candidate : get_candidate_paths()) {
    if (auto resolved = canonical_or_nothing(candidate)) allowed.push_back(*resolved);
  }
  for (const auto& entry : allowed) {
    if (entry == canonical) return canonical;
  }
  return std::unexpected(fmt::format("Path {} is not a recognized Claude Code installation",
                                     files::display_text(canonical)));
}

std::expected<std::filesystem::path, std::string> resolve_local_binary(
    const std::optional<std::string>& user_path) {
  if (user_path) {
    // The reason for a refusal is dropped here; a caller who needs it has to call
    // validate_claude_binary directly.
    if (auto accepted = validate_claude_binary(*user_path)) return *accepted;
  }
  if (auto hit = find_on_search_path()) return *hit;
  if (auto candidate = first_existing_candidate()) return *candidate;
  return std::unexpected(std::string(binary_not_found_text));
}

std::optional<std::string> get_claude_version(platform::ProcessRunner& runner,
                                              const std::string& path,
                                              std::chrono::milliseconds time_limit) {
  auto accepted = validate_claude_binary(path);
  if (!accepted) return std::nullopt;
  platform::ProcessRequest request;
  // Runs the resolved path that passed validation, not the text that was handed in.
  request.program = accepted->native();
  request.arguments = {"--version"};
  request.time_limit = time_limit;
  auto outcome = runner.run_process(request);
  if (!outcome || !outcome->succeeded()) return std::nullopt;
  return std::string(text::trim_ascii_space(files::lossy_utf8(outcome->standard_output)));
}

}  // namespace olvy_os::claude_bridge
