#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace olvy_os::command {
class App;
}

// Writes outside the workspace go only where the user has just pointed in a
// native chooser: each choice is handed back with a token, and a write
// presents the token with its target. A save choice covers one write of the
// chosen file; a folder choice covers any number of writes at or under the
// folder. Every token lives 300 seconds from its issue, in memory only.
namespace olvy_os::workspace {

inline constexpr std::chrono::seconds dialog_token_lifetime{300};

struct DialogGrant {
  std::filesystem::path path;
  std::chrono::steady_clock::time_point issued_at;
  bool reusable = false;  // folder choices survive successful uses
};

// A chooser's answer to the page: the chosen location and its token.
struct DialogGrantResult {
  std::string path;
  std::string token;
};

void to_json(nlohmann::ordered_json& out, const DialogGrantResult& result);
void to_json(nlohmann::json& out, const DialogGrantResult& result);

// The host's live tokens. One mutex, held only for the map's own edits.
class DialogGrants {
 public:
  // Sweeps grants `dialog_token_lifetime` old, then adds one; answers its token.
  std::string issue(std::filesystem::path path, bool reusable,
                    std::chrono::steady_clock::time_point now);

  // Allows a write at `target` when the token's grant is younger than its
  // lifetime and `target`, compared component by component without resolving
  // anything and free of "..", is the granted path or lies under it; answers
  // the grant. A successful use removes a single-use grant. A refused target
  // removes a single-use grant too, but a folder grant stays for the user's
  // later exports; an expired one goes.
  std::expected<DialogGrant, std::string> consume(std::string_view token,
                                                  const std::filesystem::path& target,
                                                  std::chrono::steady_clock::time_point now);

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, DialogGrant> grants_;
};

// The host's grants, timed by the machine's steady clock.
std::string issue_dialog_token(const command::App& app, std::filesystem::path path, bool reusable);
std::expected<DialogGrant, std::string> consume_dialog_token(const command::App& app,
                                                             std::string_view token,
                                                             std::string_view target_path);

// Spends the token on `target_path`, then writes `bytes` there (created or
// truncated; no parent folder is made): "Failed to export: " and the system's
// text on failure. The file is opened beneath the chosen folder (a save
// choice's own folder) as it is now, crossing no link: a link inside it, or a
// link as the file itself, is refused with a sentence that says so, so a write
// never lands outside. `filename` is the page's name for the file and not used.
std::expected<void, std::string> export_to_path(const command::App& app, std::string_view bytes,
                                                std::string_view filename,
                                                std::string_view target_path,
                                                std::string_view token);

// Spends the token on `path`, then makes the folder with its missing parents,
// each made and entered beneath the chosen folder without following a link.
std::expected<void, std::string> ensure_folder_at_path(const command::App& app,
                                                       std::string_view path,
                                                       std::string_view token);

// Shows the save or folder chooser on the main thread and waits for the user:
// call only off the main thread. Nothing when the user cancels; the chooser's
// own sentence when the choice is not a local path; otherwise the path with a
// fresh token (single-use for a save, reusable for a folder).
using PickAnswer = std::expected<std::optional<DialogGrantResult>, std::string>;
PickAnswer pick_save_path(const command::App& app, std::string default_name);
PickAnswer pick_folder_path(const command::App& app);

}  // namespace olvy_os::workspace
