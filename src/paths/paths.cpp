#include "paths/paths.hpp"

#include <cstdlib>
#include <optional>

#include <pwd.h>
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
  return absolute_env("XDG_RUNTIME_DIR").value_or(std::filesystem::temp_directory_path());
}

}  // namespace olvy_os::paths
