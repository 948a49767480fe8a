/*
 * Gives the workspace functions their command form, passing arguments on and returning the inner
 * result. Commands on ke files first build a KeDisk from the knowledge folder and the app's index,
 * watcher and clock; those on skills pass the skills folder instead and need nothing from the
 * context. Only open_workspace_folder adds checks and error text of its own. No state is kept
 * here: what outlasts a call lives in the app or on disk.
 */
#include "workspace/commands.hpp"

#include "files/path_text.hpp"
#include "platform/services.hpp"
#include "shell/shell.hpp"
#include "workspace/access.hpp"
#include "workspace/ke_files.hpp"
#include "workspace/skill_files.hpp"
#include "workspace/watcher.hpp"

namespace olvy_os::workspace::commands {

// The qualifier is needed because this command hides the outer function of the same name; the bare
// name would find the command itself.
command::Result<InitResult> init_workspace(const command::CommandContext& /*ctx*/) {
  return workspace::init_workspace();
}

command::Result<WorkspaceInfo> get_workspace_info(const command::CommandContext& /*ctx*/) {
  return workspace::get_workspace_info();
}

// Runs the textual test, so true does not mean that the path exists or will open, and a denied
// path gives false rather than an error.
command::Result<bool> is_path_accessible(const command::CommandContext& /*ctx*/, std::string path) {
  return workspace::is_path_accessible(path);
}

command::Result<std::vector<GrantedFolder>> grant_folder_access(
    const command::CommandContext& /*ctx*/, std::string path, std::string label) {
  return workspace::grant_folder_access(path, label);
}

command::Result<std::vector<GrantedFolder>> revoke_folder_access(
    const command::CommandContext& /*ctx*/, std::string path) {
  return workspace::revoke_folder_access(path);
}

// Nothing here ends the pause when the command returns, so a caller that passes true has to pass
// false itself later.
command::Result<void> set_watcher_paused(const command::CommandContext& ctx, bool paused) {
  ctx.app.state<WatcherState>().set_paused(paused);
  return {};
}

namespace {

// Built anew for each command, so the knowledge folder is looked up at the time of the call. The
// result is a temporary that lasts until the calling statement ends; the function receiving it
// must not keep a reference to it. The initialisers have to follow the order in which KeDisk
// declares its fields.
KeDisk ke_disk(const command::CommandContext& ctx) {
  return KeDisk{.knowledge = knowledge_folder(),
                .index = ctx.app.state<KePathIndex>(),
                .watcher = ctx.app.state<WatcherState>(),
                .clock = ctx.app.machine().clock};
}

}  // namespace

// `frontmatter_json` goes on as unparsed text, so malformed JSON is for write_ke to judge.
command::Result<std::string> write_ke_to_disk(const command::CommandContext& ctx, std::string title,
                                              std::string content, std::string folder_path,
                                              std::string frontmatter_json) {
  return write_ke(ke_disk(ctx), title, content, folder_path, frontmatter_json);
}

command::Result<int> sync_all_kes_to_disk(const command::CommandContext& ctx,
                                          std::string entries_json) {
  return sync_all_kes(ke_disk(ctx), entries_json);
}

command::Result<nlohmann::ordered_json> read_ke_from_disk(const command::CommandContext& ctx,
                                                          std::string abs_path) {
  return read_ke(ke_disk(ctx), abs_path);
}

command::Result<nlohmann::ordered_json> get_ke_disk_state(const command::CommandContext& ctx) {
  return ke_disk_state(ke_disk(ctx));
}

// There are three outcomes to tell apart: an error, a success holding no id, and a success holding
// one.
command::Result<std::optional<std::string>> get_ke_id_by_path(const command::CommandContext& ctx,
                                                              std::string abs_path) {
  return ke_id_by_path(ke_disk(ctx), abs_path);
}

command::Result<bool> delete_ke_by_id(const command::CommandContext& ctx, std::string ke_id) {
  return workspace::delete_ke_by_id(ke_disk(ctx), ke_id);
}

// `rel_path` is handed on without conversion, while read_ke_from_disk and get_ke_id_by_path take
// an `abs_path`; the caller has to send the right form.
command::Result<bool> delete_ke_from_disk(const command::CommandContext& ctx,
                                          std::string rel_path) {
  return delete_ke_file(ke_disk(ctx), rel_path);
}

command::Result<int> cleanup_ke_duplicates(const command::CommandContext& ctx, std::string ke_id,
                                           std::string keep_path) {
  return workspace::cleanup_ke_duplicates(ke_disk(ctx), ke_id, keep_path);
}

// Both paths are plain strings, so swapping them would still compile; the source comes first, here
// and in the call below.
command::Result<void> move_ke_on_disk(const command::CommandContext& ctx, std::string from_path,
                                      std::string to_path) {
  return move_ke(ke_disk(ctx), from_path, to_path);
}

command::Result<void> ensure_ke_folder(const command::CommandContext& ctx,
                                       std::string folder_path) {
  return workspace::ensure_ke_folder(ke_disk(ctx), folder_path);
}

command::Result<void> delete_ke_folder(const command::CommandContext& ctx,
                                       std::string folder_path) {
  return workspace::delete_ke_folder(ke_disk(ctx), folder_path);
}

command::Result<void> rename_ke_folder(const command::CommandContext& ctx, std::string old_path,
                                       std::string new_path) {
  return workspace::rename_ke_folder(ke_disk(ctx), old_path, new_path);
}

command::Result<void> open_workspace_folder(const command::CommandContext& ctx,
                                            std::string subfolder) {
  // An empty `subfolder` means the workspace folder itself and skips the test. Any other value
  // must pass before it is appended, because appending an absolute path replaces everything to its
  // left: "/etc" would give /etc, while "notes" gives workspace/notes under the root.
  if (!subfolder.empty()) {
    // The validator's own sentence is returned unchanged; only a failed open gets the "Failed to
    // open folder: " prefix.
    if (auto valid = validate_ke_folder_path(subfolder); !valid) return valid;
  }
  std::filesystem::path folder = get_root_path() / "workspace";
  if (!subfolder.empty()) folder /= subfolder;
  if (auto opened = ctx.app.shell().open(files::display_text(folder)); !opened) {
    return std::unexpected("Failed to open folder: " + opened.error());
  }
  return {};
}

// The folder is looked up on each call and passed in, so sync_skill gets its destination from here
// and no index or watcher.
command::Result<int> sync_skill_to_disk(const command::CommandContext& /*ctx*/,
                                        std::string skill_json) {
  return sync_skill(skills_folder(), skill_json);
}

command::Result<int> sync_all_skills_to_disk(const command::CommandContext& /*ctx*/,
                                             std::string skills_json) {
  return sync_all_skills(skills_folder(), skills_json);
}

// A false is still a successful result, separate from an error, so callers have to test for the
// error before reading the value.
command::Result<bool> delete_skill_from_disk(const command::CommandContext& /*ctx*/,
                                             std::string slug) {
  return delete_skill(skills_folder(), slug);
}

}  // namespace olvy_os::workspace::commands
