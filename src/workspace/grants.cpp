/*
 * Stores which outside folders are granted, as a list in the settings file, with a matching
 * symbolic link under the root's ".access" folder. Grant and revoke each hand a small callback to
 * change_list, which loads and checks the settings, lets the callback edit the list, and returns
 * new text only when the callback reports a change. The link is touched after the save has
 * succeeded, so the stored list leads and the link follows. Readers apply the same record check,
 * and the effective reader also drops folders that may not be granted.
 */
#include "workspace/grants.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include <unistd.h>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"
#include "workspace/access.hpp"
#include "workspace/root.hpp"

namespace olvy_os::workspace {
namespace {

constexpr std::string_view log_target = "olvy_os::workspace";
constexpr const char* list_key = "granted_folders";

// Presence and type are both checked, so to_grants can use at() and get() without throwing. Empty
// strings pass, and so do records with further keys.
bool is_grant_record(const nlohmann::json& entry) {
  if (!entry.is_object()) return false;
  for (const char* key : {"path", "label", "granted_at"}) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return false;
  }
  return true;
}

// Expects entries that already passed is_grant_record. Extra keys are left out of the result but
// stay in the JSON list itself.
std::vector<GrantedFolder> to_grants(const nlohmann::json& list) {
  std::vector<GrantedFolder> grants;
  grants.reserve(list.size());
  for (const auto& entry : list) {
    grants.push_back(GrantedFolder{.path = entry.at("path").get<std::string>(),
                                   .label = entry.at("label").get<std::string>(),
                                   .granted_at = entry.at("granted_at").get<std::string>()});
  }
  return grants;
}

// The settings a grant or revoke may rewrite. A missing file starts afresh; a
// file that cannot be read, or whose list breaks the reading rule, is refused
// rather than replaced, so one bad read never wipes the stored grants. Entries'
// extra keys, and keys beside the list, are kept as they are.
std::expected<nlohmann::json, std::string> writable_settings(
    const files::Loaded<nlohmann::json>& loaded, std::chrono::system_clock::time_point now) {
  if (!loaded) {
    if (loaded.error().kind == files::LoadError::missing) return initial_settings(now);
    return std::unexpected(loaded.error().sentence);
  }
  // A JSON null counts as an empty object, so a first grant can be written into it; any other
  // non-object is refused below.
  nlohmann::json settings = loaded->is_null() ? nlohmann::json::object() : *loaded;
  if (!settings.is_object()) {
    return std::unexpected(
        fmt::format("The settings file {} does not hold a JSON object.", settings_file_name));
  }
  // After this block the key surely holds an array of sound records, which the callbacks rely on.
  // For {"other": 1} the callback is given [] and "other" survives the save.
  auto list = settings.find(list_key);
  if (list == settings.end()) {
    settings[list_key] = nlohmann::json::array();
  } else if (!list->is_array() || !std::all_of(list->begin(), list->end(), is_grant_record)) {
    return std::unexpected(
        fmt::format("The settings file {} holds a \"granted_folders\" value that is not a list of "
                    "folder records.",
                    settings_file_name));
  }
  return settings;
}

// The name comes from the last component alone, so "/a/docs" and "/b/docs" share the link
// ".access/docs". Grant and revoke each have to deal with that clash.
std::filesystem::path access_link_path(std::string_view path_text) {
  return get_root_path() / ".access" / access_link_name(path_text);
}

// Runs `change` on the stored list under the file's lock and turns every
// failure into one sentence that says nothing was saved.
std::expected<void, std::string> change_list(std::string_view what,
                                             const std::function<bool(nlohmann::json&)>& change,
                                             bool create_when_missing,
                                             std::chrono::system_clock::time_point now) {
  // Tells a refusal by writable_settings from a failure of the update itself. Both arrive as an
  // error in `saved`, but the advice at the end differs.
  bool refused = false;
  auto saved =
      files::SettingsFile(settings_path())
          .update_json(
              [&](const files::Loaded<nlohmann::json>& loaded) -> files::SettingsFile::Outcome {
                // Without a file there is nothing to revoke, and none is created. The callback
                // still runs, on a throwaway empty list, so the caller's answer is filled in as
                // usual.
                if (!create_when_missing && !loaded &&
                    loaded.error().kind == files::LoadError::missing) {
                  nlohmann::json empty = nlohmann::json::array();
                  (void)change(empty);
                  return std::nullopt;
                }
                auto settings = writable_settings(loaded, now);
                if (!settings) {
                  refused = true;
                  return std::unexpected(std::move(settings.error()));
                }
                // The callback edits the list in place inside `settings`, so the neighbouring keys
                // go into the written text with it.
                const auto changed = change((*settings)[list_key]);
                if (!changed) return std::nullopt;
                return settings_text(*settings);
              });
  if (saved) return {};
  const std::string sentence =
      refused
          ? fmt::format("The folder {} was not saved. {} Fix or remove that file, then try again.",
                        what, saved.error())
          : fmt::format("The folder {} was not saved. {} Try again.", what, saved.error());
  log::warn(log_target, "[olvy-os] " + sentence);
  return std::unexpected(sentence);
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const GrantedFolder& folder) {
  out = nlohmann::ordered_json{
      {"path", folder.path}, {"label", folder.label}, {"granted_at", folder.granted_at}};
}

void to_json(nlohmann::json& out, const GrantedFolder& folder) {
  out = nlohmann::json{
      {"path", folder.path}, {"label", folder.label}, {"granted_at", folder.granted_at}};
}

std::optional<std::vector<GrantedFolder>> read_granted_folders(const nlohmann::json& settings) {
  if (!settings.is_object()) return std::nullopt;
  auto list = settings.find(list_key);
  if (list == settings.end() || !list->is_array()) return std::nullopt;
  // One bad entry voids the whole list: two sound records and one without a label give nullopt,
  // not two grants.
  if (!std::all_of(list->begin(), list->end(), is_grant_record)) return std::nullopt;
  return to_grants(*list);
}

std::vector<GrantedFolder> load_granted_folders() {
  auto settings = files::SettingsFile(settings_path()).read_json();
  // Every kind of read failure ends here as an empty list, so a reader sees no grants rather than
  // an error.
  if (!settings) return {};
  return read_granted_folders(*settings).value_or(std::vector<GrantedFolder>{});
}

std::vector<GrantedFolder> load_effective_granted_folders() {
  // The filter works on the loaded copy and leaves the file alone. The test resolves links on each
  // call, so a stored grant drops out once its path comes to lead to the home folder.
  std::vector<GrantedFolder> grants = load_granted_folders();
  std::erase_if(grants,
                [](const GrantedFolder& grant) { return is_ungrantable_folder(grant.path); });
  return grants;
}

std::string access_link_name(std::string_view path_text) {
  return files::lossy_utf8(
      files::last_component(std::filesystem::path(path_text)).value_or("folder"));
}

bool is_ungrantable_folder(const std::filesystem::path& path) {
  // The system call behind canonical() stops at a NUL, so it would judge a shorter path than the
  // one given.
  if (holds_nul(path.native())) return true;
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  // A path that cannot be resolved, such as one that does not exist, is judged by its text:
  // "/home/../etc" becomes "/etc".
  if (ec) resolved = path.lexically_normal();
  const auto parts = files::components(resolved);
  // The root and every folder right below it ("/home", "/etc", "/usr", "/tmp"):
  // each holds other users' or the system's files as a whole.
  if (parts.size() <= 2 && !parts.empty() && parts.front() == "/") return true;
  // The home folder and every folder above it.
  const auto holds_home = [&parts](const std::filesystem::path& home) {
    // True when `parts` is a leading run of the home path: for "/home/user", both "/home" and
    // "/home/user" match, while "/home/user/docs" is longer and does not. The size test also keeps
    // std::equal from reading past the end of home_parts.
    const auto home_parts = files::components(home);
    return !home_parts.empty() && parts.size() <= home_parts.size() &&
           std::equal(parts.begin(), parts.end(), home_parts.begin());
  };
  std::filesystem::path home = paths::home_dir();
  if (home.empty()) return false;
  // Home is tried resolved and as written, since `parts` may itself be resolved or plain text.
  // canonical() clears `ec` on success, so an error left from the first lookup does not count
  // here.
  if (auto canonical_home = std::filesystem::canonical(home, ec); !ec && holds_home(canonical_home))
    return true;
  return holds_home(home);
}

std::expected<std::vector<GrantedFolder>, std::string> grant_folder_access(
    std::string_view path_text, std::string_view label, std::chrono::system_clock::time_point now) {
  if (holds_nul(path_text) || is_ungrantable_folder(std::filesystem::path(path_text))) {
    return std::unexpected(std::string(ungrantable_folder_text));
  }
  // Stored and linked as valid text, so the file, the answer and the link agree.
  const std::string path = files::lossy_utf8(path_text);
  if (is_denied_path_text(path)) return load_granted_folders();
  if (files::is_at_or_under(std::filesystem::path(path), get_root_path()))
    return load_granted_folders();

  // Both are set inside the callback, so the answer is the list as seen under the file's lock, not
  // the result of a second read.
  std::vector<GrantedFolder> answer;
  bool added = false;
  auto saved = change_list(
      "grant",
      [&](nlohmann::json& list) {
        for (const auto& entry : list) {
          // The text must match exactly: "/data/docs" and "/data/docs/" are two grants.
          if (entry.at("path") == path) {
            answer = to_grants(list);
            return false;
          }
        }
        list.push_back(nlohmann::json{{"granted_at", files::unix_seconds_text(now)},
                                      {"label", files::lossy_utf8(label)},
                                      {"path", path}});
        answer = to_grants(list);
        added = true;
        return true;
      },
      true, now);
  if (!saved) return std::unexpected(saved.error());

  // A repeated grant adds no record and leaves the links as they are.
  if (added) {
    // A name already taken keeps its link: the first folder of that name owns it.
    (void)::symlink(path.c_str(), access_link_path(path).c_str());
    log::info(log_target,
              fmt::format("[olvy-os] Folder access granted ({} granted)", answer.size()));
  }
  return answer;
}

std::expected<std::vector<GrantedFolder>, std::string> revoke_folder_access(
    std::string_view path_text) {
  // The same conversion as on granting, so text that is not valid UTF-8 still matches its stored
  // form.
  const std::string path = files::lossy_utf8(path_text);
  std::vector<GrantedFolder> answer;
  auto saved = change_list(
      "revocation",
      [&](nlohmann::json& list) {
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& entry : list) {
          if (entry.at("path") != path) kept.push_back(entry);
        }
        // A smaller size shows that something matched. Three entries of which two hold this path
        // leave one, and the list is saved.
        const bool changed = kept.size() != list.size();
        list = std::move(kept);
        answer = to_grants(list);
        return changed;
      },
      false, std::chrono::system_clock::now());
  if (!saved) return std::unexpected(saved.error());

  // Only this grant's own link goes; another folder of the same name keeps its link.
  const std::filesystem::path link = access_link_path(path);
  std::error_code ec;
  // The link's own text is read without following it, so this works even when the folder is gone.
  // A missing link or a plain file sets `ec` and nothing is removed. The step also runs when no
  // record matched, which clears a leftover link.
  const std::filesystem::path points_at = std::filesystem::read_symlink(link, ec);
  if (!ec && points_at.native() == path) std::filesystem::remove(link, ec);
  log::info(log_target, fmt::format("[olvy-os] Folder access revoked ({} granted)", answer.size()));
  return answer;
}

}  // namespace olvy_os::workspace
