#pragma once

#include <expected>
#include <filesystem>
#include <string>

// The one place that knows where per-user folders are. Each call reads the
// environment afresh, so tests can point HOME and the XDG variables elsewhere.
namespace olvy_os::paths {

// $HOME, else the password database's entry for the current user.
std::filesystem::path home_dir();

// The per-user configuration folder: $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path config_dir();

// The per-user data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path data_dir();

// $XDG_RUNTIME_DIR when absolute, else "olvy-os-<uid>" in the temporary
// folder (the caller makes it and checks that it is private).
std::filesystem::path runtime_dir();

// Makes `folder`, with its parents, and leaves it readable by this user alone:
// created 0700, or narrowed to 0700 when it already exists.
std::expected<void, std::string> make_private_dir(const std::filesystem::path& folder);

// make_private_dir, and every folder below it narrowed to 0700 and every
// file to its owner's bits alone.
std::expected<void, std::string> make_private_tree(const std::filesystem::path& folder);

}  // namespace olvy_os::paths
