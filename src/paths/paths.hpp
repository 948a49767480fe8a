#pragma once

#include <filesystem>

// The one place that knows where per-user folders are. Each call reads the
// environment afresh, so tests can point HOME and the XDG variables elsewhere.
namespace olvy_os::paths {

// $HOME, else the password database's entry for the current user.
std::filesystem::path home_dir();

// The per-user configuration folder: $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path config_dir();

// The per-user data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path data_dir();

// $XDG_RUNTIME_DIR when absolute, else the temporary folder.
std::filesystem::path runtime_dir();

}  // namespace olvy_os::paths
