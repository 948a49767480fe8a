/*
 * Ties each write outside the workspace to a location the user picked. A pick waits for the
 * chooser and stores a grant in the app's `DialogGrants` state under a new token; exporting or
 * making a folder first consumes that token, then works from a descriptor of the chosen folder.
 * The two steps check different things: consuming compares paths as text only, while opening
 * beneath the descriptor deals with links on disk. The grant map is the only shared state, and its
 * mutex is not held during file work.
 */
#include "workspace/dialog_grants.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "ids/uuid.hpp"
#include "platform/services.hpp"
#include "posix/beneath.hpp"
#include "posix/unique_fd.hpp"
#include "shell/shell.hpp"
#include "workspace/access.hpp"
#include "workspace/await_pick.hpp"

namespace olvy_os::workspace {
namespace {

// One template for both JSON types, so the two `to_json` overloads cannot drift apart in shape.
template <typename Json>
void write_result(Json& out, const DialogGrantResult& result) {
  out = Json::object();
  out["path"] = result.path;
  out["token"] = result.token;
}

std::string system_text(int error) {
  return std::make_error_code(static_cast<std::errc>(error)).message();
}

// The comparison is purely textual, hence the two refusals before it. With /d/out granted,
// /d/out/../x starts with the granted components yet names /d/x. A NUL would end the name early in
// the system calls, so the name opened would differ from the one compared.
bool within_grant(const std::filesystem::path& target, const std::filesystem::path& granted) {
  if (holds_nul(target.native())) return false;
  for (const std::string& part : files::components(target)) {
    if (part == "..") return false;
  }
  return files::is_at_or_under(target, granted);
}

// The chosen folder as it is now, then `relative` beneath it with no link
// crossed: whatever is renamed or linked inside the folder, a write lands in it.
std::expected<posix::UniqueFd, int> open_beneath_chosen(const std::filesystem::path& folder,
                                                        const std::filesystem::path& relative) {
  std::error_code ec;
  // Resolving the chosen folder first lets the user pick one that is itself reached through a
  // link; only links met beneath it are refused.
  const std::filesystem::path base = std::filesystem::canonical(folder, ec);
  if (ec) return std::unexpected(ec.value());
  // O_PATH gives a descriptor that serves only as an anchor for the `*at` calls, so the folder
  // need not be readable.
  auto base_fd = posix::open_without_links(base, O_PATH | O_DIRECTORY);
  if (!base_fd) return base_fd;
  return posix::open_beneath(base_fd->get(), relative, O_PATH | O_DIRECTORY);
}

constexpr std::string_view final_link_sentence =
    "Failed to export: that name is a link, which could lead outside the folder you chose; "
    "choose another name.";
constexpr std::string_view inner_link_sentence =
    "Failed to export: the path passes through a link, which could lead outside the folder you "
    "chose; choose a folder inside it.";

std::string failed(std::string_view what, int error) {
  // Only exports swap ELOOP for the link sentence, whose wording speaks of exporting; folder
  // creation keeps the system's text.
  if (error == ELOOP && what.starts_with("Failed to export"))
    return std::string(inner_link_sentence);
  return std::string(what) + system_text(error);
}

using PickStart = std::function<void(shell::Shell&, std::function<void(shell::PickResult)>)>;

// Keeps three outcomes apart: the chooser's error, an empty optional for a cancel, and a path with
// its token. The token is issued after the user has answered, so time spent in the chooser does
// not count against its lifetime.
PickAnswer pick(const command::App& app, bool reusable, PickStart start) {
  shell::PickResult result = await_pick<shell::PickResult>(app.shell(), std::move(start));
  if (!result) return std::unexpected(result.error());
  if (!*result) return std::optional<DialogGrantResult>();
  std::string token = issue_dialog_token(app, **result, reusable);
  return DialogGrantResult{files::display_text(**result), std::move(token)};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const DialogGrantResult& result) {
  write_result(out, result);
}

void to_json(nlohmann::json& out, const DialogGrantResult& result) {
  write_result(out, result);
}

std::string DialogGrants::issue(std::filesystem::path path, bool reusable,
                                std::chrono::steady_clock::time_point now) {
  std::string token = ids::new_uuid_v4();
  std::lock_guard lock(mutex_);
  // Tokens that are never presented again are dropped only here, as no timer runs. The `>=`
  // matches the test in `consume`: a grant exactly 300 seconds old is expired in both.
  std::erase_if(grants_, [now](const auto& each) {
    return now - each.second.issued_at >= dialog_token_lifetime;
  });
  grants_.insert_or_assign(token, DialogGrant{std::move(path), now, reusable});
  return token;
}

std::expected<DialogGrant, std::string> DialogGrants::consume(
    std::string_view token, const std::filesystem::path& target,
    std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(std::string(token));
  if (it == grants_.end()) return std::unexpected(std::string("Invalid or expired export token"));
  // Copied out because erasing the entry below invalidates `it`.
  DialogGrant grant = it->second;
  const bool expired = now - grant.issued_at >= dialog_token_lifetime;
  if (expired || !within_grant(target, grant.path)) {
    // A page's bad target must not cost the user the folder they chose.
    if (expired || !grant.reusable) grants_.erase(it);
    return std::unexpected(std::string("Export token expired or path mismatch"));
  }
  // Lookup and removal happen under one lock, so two threads presenting the same single-use token
  // cannot both succeed.
  if (!grant.reusable) grants_.erase(it);
  return grant;
}

// Counts expired grants too, until a later `issue` or `consume` removes them.
std::size_t DialogGrants::size() const {
  std::lock_guard lock(mutex_);
  return grants_.size();
}

std::string issue_dialog_token(const command::App& app, std::filesystem::path path, bool reusable) {
  // The steady clock keeps lifetimes independent of changes to the wall clock.
  return app.state<DialogGrants>().issue(std::move(path), reusable,
                                         app.machine().clock.steady_now());
}

std::expected<DialogGrant, std::string> consume_dialog_token(const command::App& app,
                                                             std::string_view token,
                                                             std::string_view target_path) {
  return app.state<DialogGrants>().consume(token, std::filesystem::path(std::string(target_path)),
                                           app.machine().clock.steady_now());
}

std::expected<void, std::string> export_to_path(const command::App& app, std::string_view bytes,
                                                std::string_view /*filename*/,
                                                std::string_view target_path,
                                                std::string_view token) {
  // The token is spent before the disk is touched, so a save whose write then fails needs a new
  // choice by the user, while a folder token can be presented again.
  auto grant = consume_dialog_token(app, token, target_path);
  if (!grant) return std::unexpected(grant.error());
  const std::filesystem::path target(std::string{target_path});
  // A save grant names the file itself, so its folder is the parent: /d/a.txt gives /d and the
  // relative path a.txt. With the folder /d granted, /d/x/a.txt gives x/a.txt, which splits into
  // the parent x and the name a.txt.
  const std::filesystem::path folder = grant->reusable ? grant->path : grant->path.parent_path();
  const std::filesystem::path relative = target.lexically_relative(folder).lexically_normal();
  const std::string name = relative.filename().native();
  // A target equal to the granted folder becomes ".", and one ending in a slash has an empty file
  // name; both name a folder, not a file.
  if (name.empty() || name == ".") return std::unexpected(failed("Failed to export: ", EISDIR));
  auto parent = open_beneath_chosen(folder, relative.parent_path());
  if (!parent) return std::unexpected(failed("Failed to export: ", parent.error()));
  // Non-blocking, so a FIFO put there answers at once instead of holding the
  // main thread until something reads it.
  posix::UniqueFd fd(::openat(parent->get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0666));
  if (!fd.valid()) {
    // Saved at once, because the `fstatat` below may overwrite errno.
    const int error = errno;
    struct stat info {};
    // Looks at the name itself to tell a link in the last place from one further up; without this,
    // ELOOP would get the sentence about the path passing through a link.
    if (::fstatat(parent->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      return std::unexpected(std::string(final_link_sentence));
    }
    return std::unexpected(failed("Failed to export: ", error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(failed("Failed to export: ", errno));
  // The open can also succeed on a device or on a FIFO that has a reader, so the type is checked
  // on the descriptor, which cannot change to another file as a name could.
  if (!S_ISREG(info.st_mode)) return std::unexpected(failed("Failed to export: ", EINVAL));
  // `write` may take fewer bytes than asked, so the view shrinks by what was accepted. Empty input
  // skips the loop and leaves an empty file.
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failed("Failed to export: ", errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // Some file systems report a failed write only on close, so the result counts as part of the
  // export.
  if (int error = fd.close_checked(); error != 0)
    return std::unexpected(failed("Failed to export: ", error));
  return {};
}

// Exporting makes no parent folders, so a new subfolder has to be made here first. A folder token
// survives this call and still covers the export that follows; a save token is spent by it.
std::expected<void, std::string> ensure_folder_at_path(const command::App& app,
                                                       std::string_view path,
                                                       std::string_view token) {
  auto grant = consume_dialog_token(app, token, path);
  if (!grant) return std::unexpected(grant.error());
  const std::filesystem::path target(std::string{path});
  const std::filesystem::path folder = grant->reusable ? grant->path : grant->path.parent_path();
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::canonical(folder, ec);
  if (ec) return std::unexpected("Failed to create folder: " + ec.message());
  auto base_fd = posix::open_without_links(base, O_PATH | O_DIRECTORY);
  if (!base_fd) return std::unexpected(failed("Failed to create folder: ", base_fd.error()));
  // Relative to `folder` as granted, not to the resolved `base`: the target is spelled in the
  // granted path's terms, and if the folder was reached through a link, a path relative to `base`
  // would climb out with "..".
  auto made = posix::make_folders_beneath(base_fd->get(), target.lexically_relative(folder));
  if (!made) return std::unexpected(failed("Failed to create folder: ", made.error()));
  return {};
}

PickAnswer pick_save_path(const command::App& app, std::string default_name) {
  // Not reusable: the grant covers one use of the chosen file.
  return pick(app, false,
              [name = std::move(default_name)](shell::Shell& shell,
                                               std::function<void(shell::PickResult)> done) {
                shell.pick_save_path(name, std::move(done));
              });
}

PickAnswer pick_folder_path(const command::App& app) {
  // Reusable, so one folder choice serves several exports until it expires.
  return pick(app, true, [](shell::Shell& shell, std::function<void(shell::PickResult)> done) {
    shell.pick_folder(std::move(done));
  });
}

}  // namespace olvy_os::workspace
