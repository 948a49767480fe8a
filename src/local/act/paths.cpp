/*
 * Opens a path in its default application, or writes content to a file, once the user has granted
 * the folder. Both bodies keep one order: ask for the grant, look again for a stop, turn the
 * indicator on, then resolve the path anew and act on that result instead of the text they were
 * given. Writing ends in replace_file, which works from folder descriptors so that names cannot be
 * redirected between check and rename. Errors are passed up as text, and the two bodies put their
 * own wording in front of system failures.
 */
#include "local/act/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "ids/uuid.hpp"
#include "local/act/driving.hpp"
#include "local/act/indicator.hpp"
#include "local/consent/path_consent.hpp"
#include "local/jit/cards.hpp"
#include "platform/services.hpp"
#include "posix/beneath.hpp"
#include "posix/unique_fd.hpp"
#include "workspace/access.hpp"

namespace olvy_os::local::act {
namespace {

namespace fs = std::filesystem;

// Takes the code as an argument because errno has to be read before another call can overwrite it.
std::string system_error_text(int code) {
  return std::system_category().message(code);
}

// Two leading separators of either style count, as in "//host/share"; a single leading slash is an
// ordinary absolute path.
bool is_unc(std::string_view path) {
  return path.size() >= 2 && (path.starts_with("//") || path.starts_with("\\\\"));
}

// Empty content never enters the loop and succeeds, which leaves an empty file.
std::expected<void, std::string> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      // A signal arrived before any byte was taken, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    // A write may take less than it was offered: if 4 of 10 bytes go out, the next round offers
    // the remaining 6.
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A name no other writer picks, hidden in folder listings while it exists.
std::string temporary_name(const std::string& name) {
  return fmt::format(".{}.{}.tmp", name, ids::new_uuid_v4());
}

}  // namespace

std::expected<std::string, std::string> open_path_blocking(
    const command::App& app, std::string_view path, const std::optional<std::string>& actor) {
  // Tested ahead of the grant, so no card is shown for text that is not a file path.
  if (path.contains("://")) {
    return std::unexpected(std::string("URLs and custom schemes are not allowed."));
  }
  if (is_unc(path)) return std::unexpected(std::string("UNC paths are not allowed."));
  if (auto allowed = jit::ensure_folder(app, path, "open a file there"); !allowed) {
    return std::unexpected(allowed.error());
  }
  // The card may have waited a long time; a STOP pressed meanwhile holds.
  if (auto passed = refuse_if_stopped(app); !passed) return std::unexpected(passed.error());
  DrivingIndicator indicator(app, "Opening a file", actor);
  // The opener gets where the path really leads, absolute, so no text it was
  // given (one starting with "-", say) can read as an option; it is the one
  // answer the access test judged and found, link-free, inside a grant.
  auto target = workspace::open_accessible(fs::path(std::string(path)), O_PATH);
  // An error code of 0 together with `outside` means the path was judged to be beyond the grants;
  // any other failure carries a system code that can be described.
  if (!target) {
    return std::unexpected(fmt::format(
        "Failed to open file: {}", target.error().outside && target.error().error == 0
                                       ? std::string("that path is outside the folders you granted")
                                       : system_error_text(target.error().error)));
  }
  if (auto opened = app.machine().opener.open(target->canonical.string()); !opened) {
    return std::unexpected(fmt::format("Failed to open file: {}", opened.error()));
  }
  return std::string("Opened it in its default app.");
}

std::expected<std::string, std::string> write_file_blocking(
    const command::App& app, std::string_view path, std::string_view content,
    const std::optional<std::string>& actor) {
  if (auto allowed = jit::ensure_folder(app, path, "write a file there"); !allowed) {
    return std::unexpected(allowed.error());
  }
  // Same reason as in open_path_blocking: the grant may have been waited for, and nothing may be
  // written after a stop.
  if (auto passed = refuse_if_stopped(app); !passed) return std::unexpected(passed.error());
  DrivingIndicator indicator(app, "Writing a file", actor);
  // The limit is 50 × 1024 × 1024 bytes. Content of exactly 52'428'800 bytes passes and one byte
  // more is refused, before the target is touched.
  if (content.size() > max_write_bytes) {
    return std::unexpected(
        std::string("That is more than Kesh will write in one go (50 MB limit)."));
  }
  // One engine serves both check_path_with and holder_of, and from here on `checked` is used in
  // place of `path`.
  const auto engine = consent::ConsentEngine::from_workspace();
  auto checked = consent::check_path_with(engine, path, true);
  if (!checked) return std::unexpected(checked.error().message);
  std::error_code ec;
  // The error_code form does not throw, and a file that does not exist yet simply answers false.
  // Other trouble with the path shows up in replace_file.
  if (fs::is_directory(*checked, ec)) {
    return std::unexpected(std::string("That path is a folder, not a file."));
  }
  // replace_file needs the granted folder as its starting point, so a path that no grant holds
  // stops here.
  const auto base = engine.holder_of(*checked);
  if (!base) return std::unexpected(consent::refusal(consent::RefusalKind::outside).message);
  if (auto written = replace_file(*base, *checked, content); !written) {
    return std::unexpected(fmt::format("Could not write the file: {}", written.error()));
  }
  // The file is already in place, so a name that cannot be shown changes only the sentence, not
  // the outcome.
  auto name = files::last_component(*checked);
  if (!name || !files::is_valid_utf8(*name)) return std::string("Wrote the file.");
  return fmt::format("Wrote {}.", *name);
}

std::expected<void, std::string> replace_file(const fs::path& base, const fs::path& target,
                                              std::string_view content) {
  // O_PATH gives a descriptor that serves only as a starting point for the calls below, and
  // O_DIRECTORY makes anything but a folder fail.
  auto base_fd = posix::open_without_links(base, O_PATH | O_DIRECTORY);
  if (!base_fd) return std::unexpected(system_error_text(base_fd.error()));
  // The relative path is worked out from text alone, which is why both arguments must be
  // canonical. With base "/u/docs", the target "/u/docs/a/b.txt" gives "a" and "/u/docs/b.txt"
  // gives ".".
  auto folder = posix::open_beneath(base_fd->get(), target.parent_path().lexically_relative(base),
                                    O_PATH | O_DIRECTORY);
  if (!folder) return std::unexpected(system_error_text(folder.error()));
  const int dir = folder->get();
  const std::string name = target.filename().native();
  std::optional<mode_t> kept_mode;
  struct stat existing {};
  // With AT_SYMLINK_NOFOLLOW a link under this name is described itself, not what it points to.
  // ENOENT means a new file; other errors end the call before anything is created.
  if (::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    kept_mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(system_error_text(errno));
  }
  // The temporary file shares the target's folder because a rename cannot cross file systems.
  const std::string temporary = temporary_name(name);
  // 0666 lets the process's umask decide a new file's bits, as any new file gets.
  posix::UniqueFd fd(
      ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  // Nothing was created if this fails, so it returns without the cleanup below.
  if (!fd.valid()) return std::unexpected(system_error_text(errno));
  // Failures from here on leave a temporary file behind, so they are gathered in one result and
  // cleaned up in one place.
  auto written = [&]() -> std::expected<void, std::string> {
    // fchmod is not subject to the umask, unlike the mode given to openat. It runs before the
    // content is written, so the text of a 0600 file never sits under wider bits.
    if (kept_mode && ::fchmod(fd.get(), *kept_mode) != 0) {
      return std::unexpected(system_error_text(errno));
    }
    if (auto all = write_all(fd.get(), content); !all) return all;
    // The data is flushed before the rename, so that after a crash the name does not point to
    // content that never reached the disk.
    if (::fsync(fd.get()) != 0) return std::unexpected(system_error_text(errno));
    // Some file systems report a write error only on close, so this too must succeed before the
    // old file is replaced.
    if (int code = fd.close_checked(); code != 0) {
      return std::unexpected(system_error_text(code));
    }
    // Both names are taken in the folder that was opened, so a folder renamed
    // or swapped for a link since cannot move where the file lands.
    if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
      return std::unexpected(system_error_text(errno));
    }
    return {};
  }();
  if (!written) {
    // A failed unlink is ignored, so the caller hears of the error that stopped the write.
    fd.reset();
    ::unlinkat(dir, temporary.c_str(), 0);
  }
  return written;
}

}  // namespace olvy_os::local::act
