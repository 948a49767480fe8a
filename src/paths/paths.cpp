/*
 * Works out per-user folders from the environment, with fallbacks, and makes folders private to
 * their owner. The lookups only compute a path and create nothing. make_private_tree starts with
 * make_private_dir on the top folder, then walks what lies below.
 */
#include "paths/paths.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olvy_os::paths {
namespace {

// The XDG rules ignore relative values.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

// An empty HOME counts as unset, and "/" is the last resort.
std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

std::filesystem::path config_dir() {
  return absolute_env("XDG_CONFIG_HOME").value_or(home_dir() / ".config");
}

std::filesystem::path data_dir() {
  return absolute_env("XDG_DATA_HOME").value_or(home_dir() / ".local" / "share");
}

std::filesystem::path runtime_dir() {
  if (auto runtime = absolute_env("XDG_RUNTIME_DIR")) return *runtime;
  // The temporary folder is shared by every user: a folder of this user's own.
  return std::filesystem::temp_directory_path() / ("olvy-os-" + std::to_string(::getuid()));
}

std::expected<void, std::string> make_private_dir(const std::filesystem::path& folder) {
  std::error_code ec;
  // The error is not read here: if a parent is missing, mkdir fails and that failure is reported.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  // Explicit modes: the process umask decides nothing here.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(
        fmt::format("Could not create the folder {}: {}.", folder.string(), std::strerror(errno)));
  }
  struct stat info {};
  // mkdir also gives EEXIST for a plain file, so the type is checked.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::unexpected(fmt::format("{} is not a folder.", folder.string()));
  }
  // The mask includes the set-id and sticky bits, so 02700 is also reset to 0700.
  if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(fmt::format("Could not make the folder {} private: {}.", folder.string(),
                                       std::strerror(errno)));
  }
  return {};
}

std::expected<void, std::string> make_private_tree(const std::filesystem::path& folder) {
  if (auto made = make_private_dir(folder); !made) return made;
  std::error_code ec;
  // The error_code forms keep the walk from throwing; an error ends the loop and is reported after
  // it.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    struct stat info {};
    // Links are left alone: chmod would follow them out of the folder.
    if (::lstat(it->path().c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    // A file of mode 0644 becomes 0600, and 0755 becomes 0700. A folder is changed before the
    // iterator steps into it, so one its owner could not read can still be walked.
    const mode_t wanted = S_ISDIR(info.st_mode) ? 0700 : (info.st_mode & 0700);
    if ((info.st_mode & 07777) != wanted) ::chmod(it->path().c_str(), wanted);
  }
  if (ec)
    return std::unexpected(
        fmt::format("Could not read the folder {}: {}.", folder.string(), ec.message()));
  return {};
}

}  // namespace olvy_os::paths
