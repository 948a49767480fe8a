/*
 * Decides where the workspace root and the secure store lie, creates them and reports on them.
 * current_environment gathers the process's surroundings, and the *_in functions derive both
 * folders from that value alone, so the rules can be run on a made-up Environment. The path
 * getters repeat this on each call, so a changed variable takes effect at once. init_workspace and
 * get_workspace_info build on those getters and pass over failures instead of returning them.
 */
#include "workspace/root.hpp"

#include <cstdlib>

#include <sys/stat.h>

#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"

namespace olvy_os::workspace {
namespace {

constexpr std::string_view log_target = "olvy_os::workspace";

// Follows links, so a dangling link counts as absent, while a plain file at the path counts as
// present.
bool metadata_readable(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

Environment current_environment() {
  Environment env;
  // The path provider falls back to "/" when neither HOME nor the password
  // database names a home; a workspace at "/VeziRA" could not be created, so
  // that counts as no home folder.
  const std::filesystem::path home = paths::home_dir();
  if (home.is_absolute() && home != "/") env.home = home;
  const std::filesystem::path config = paths::config_dir();
  // Without a home, "/.config" is just the provider's fallback and is dropped, which sends the
  // secure store to the root's ".config". A configuration folder elsewhere, such as "/data/cfg",
  // is kept even then.
  if (env.home || config != std::filesystem::path("/") / ".config") env.config = config;
  // getenv needs a terminated string; data() gives one because the view covers a whole literal. A
  // variable set to "" is not null and counts as set.
  if (const char* value = std::getenv(workspace_dir_variable.data());
      value != nullptr && files::is_valid_utf8(value)) {
    env.workspace_dir = value;
  }
  return env;
}

std::filesystem::path root_path_in(const Environment& env) {
  const std::filesystem::path base = env.home.value_or("/tmp");
  // With home "/home/u", the value "work" gives "/home/u/work" and "/data/w" gives "/data/w",
  // since joining an absolute path discards the base.
  return base / env.workspace_dir.value_or(std::string(default_folder_name));
}

std::filesystem::path secure_store_dir_in(const Environment& env) {
  // A workspace moved by the variable thus brings its own workspace.json instead of sharing the
  // per-user one.
  if (env.workspace_dir || !env.config) return root_path_in(env) / ".config";
  return *env.config / default_folder_name;
}

std::filesystem::path get_root_path() {
  return root_path_in(current_environment());
}

std::filesystem::path secure_store_dir() {
  return secure_store_dir_in(current_environment());
}

std::filesystem::path settings_path() {
  return secure_store_dir() / settings_file_name;
}

nlohmann::json initial_settings(std::chrono::system_clock::time_point now) {
  return nlohmann::json{{"created_at", files::unix_seconds_text(now)},
                        {"granted_folders", nlohmann::json::array()},
                        {"version", settings_version}};
}

std::string settings_text(const nlohmann::json& settings) {
  // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw.
  return settings.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ordered_json keeps the keys as listed here, while the plain json overload sorts them by name.
void to_json(nlohmann::ordered_json& out, const InitResult& result) {
  out = nlohmann::ordered_json{{"created", result.created}, {"root_path", result.root_path}};
}

void to_json(nlohmann::json& out, const InitResult& result) {
  out = nlohmann::json{{"created", result.created}, {"root_path", result.root_path}};
}

void to_json(nlohmann::ordered_json& out, const WorkspaceInfo& info) {
  out = nlohmann::ordered_json{{"root_path", info.root_path},
                               {"workspace_path", info.workspace_path},
                               {"exists", info.exists},
                               {"granted_folders", info.granted_folders},
                               {"storage_bytes", info.storage_bytes}};
}

void to_json(nlohmann::json& out, const WorkspaceInfo& info) {
  out = nlohmann::json{{"root_path", info.root_path},
                       {"workspace_path", info.workspace_path},
                       {"exists", info.exists},
                       {"granted_folders", info.granted_folders},
                       {"storage_bytes", info.storage_bytes}};
}

InitResult init_workspace() {
  const std::filesystem::path root = get_root_path();
  // Must be read before the folders are created, or a fresh root would look like an old one.
  const bool existed = metadata_readable(root);

  // Each folder on its own, so one that cannot be made (a plain file named
  // "workspace", say) does not stop the others.
  std::error_code ignored;
  std::filesystem::create_directories(root, ignored);
  for (const char* folder : {"workspace", "workspace/knowledge", "workspace/skills"}) {
    std::filesystem::create_directories(root / folder, ignored);
  }
  (void)files::create_private_folders(root / ".config");
  std::filesystem::create_directories(root / ".access", ignored);

  if (!existed) {
    // A fresh root next to a kept secure store keeps the stored grants.
    const auto now = std::chrono::system_clock::now();
    auto written =
        files::SettingsFile(settings_path())
            .update_json(
                [&](const files::Loaded<nlohmann::json>& current) -> files::SettingsFile::Outcome {
                  // Initial text is written just when the file is missing. One that exists but
                  // fails to load is left as it is, so its grants are not replaced by an empty
                  // list.
                  if (current || current.error().kind != files::LoadError::missing)
                    return std::nullopt;
                  return settings_text(initial_settings(now));
                });
    if (!written) log::warn(log_target, "[olvy-os] " + written.error());
    log::info(log_target, "[olvy-os] Workspace created");
  }
  return InitResult{.created = !existed, .root_path = files::display_text(root)};
}

WorkspaceInfo get_workspace_info() {
  const std::filesystem::path root = get_root_path();
  const std::filesystem::path workspace = root / "workspace";
  WorkspaceInfo info;
  info.root_path = files::display_text(root);
  info.workspace_path = files::display_text(workspace);
  info.granted_folders = load_granted_folders();
  // Walks the whole workspace folder on each call, so the cost grows with its contents; ".config"
  // and ".access" are not counted.
  info.storage_bytes = dir_size(workspace);
  info.exists = metadata_readable(root);
  return info;
}

std::uint64_t dir_size(const std::filesystem::path& folder) {
  if (!metadata_readable(folder)) return 0;
  std::uint64_t total = 0;
  // A work list rather than recursion: a deep tree cannot exhaust the stack.
  std::vector<std::filesystem::path> pending{folder};
  while (!pending.empty()) {
    // Moved out before the loop pushes, because push_back may relocate the vector's elements.
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    // An error partway ends this folder's listing but keeps the bytes already added.
    for (std::filesystem::directory_iterator it(current, ec), end; !ec && it != end;
         it.increment(ec)) {
      // lstat describes a link itself, so a link back to a parent folder cannot make the walk
      // endless.
      struct stat entry {};
      if (::lstat(it->path().c_str(), &entry) != 0) continue;
      if (S_ISDIR(entry.st_mode)) {
        pending.push_back(it->path());
      } else if (entry.st_size > 0) {
        // Sums file lengths, not disk blocks, and leaves out the folders' own sizes: a 100-byte
        // file beside a link whose target text is 7 bytes long gives 107.
        total += static_cast<std::uint64_t>(entry.st_size);
      }
    }
  }
  return total;
}

}  // namespace olvy_os::workspace
