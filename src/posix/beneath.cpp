/*
 * Opens paths below a folder descriptor and refuses to cross a symbolic link on the way. A path is
 * first reduced to a list of plain names, with EXDEV as the answer when one could lead out of the
 * folder. open_beneath hands the rejoined names to the kernel in one openat2 call and turns to the
 * walk, one name at a time, only on ENOSYS. Descriptors travel in UniqueFd, so an early return
 * closes whatever was opened on the way.
 */
#include "posix/beneath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

namespace olvy_os::posix {
namespace {

// The names to cross, or nothing when one of them could step out of the
// starting folder.
std::optional<std::vector<std::string>> names_of(const std::filesystem::path& relative) {
  if (relative.has_root_directory() || relative.has_root_name()) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& part : relative) {
    const std::string& name = part.native();
    // "a//./b/" gives {a, b}. A path made only of such parts gives an empty list, which callers
    // take as the starting folder itself.
    if (name.empty() || name == ".") continue;
    // ".." is refused even where it would stay inside, as in "a/../b". A NUL would cut the name
    // short at c_str(), so the name opened would differ from the one checked.
    if (name == ".." || name.find('\0') != std::string::npos) return std::nullopt;
    names.push_back(name);
  }
  return names;
}

// An empty list becomes ".", because openat2 answers ENOENT for an empty path.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += '/';
    text += name;
  }
  return text.empty() ? std::string(".") : text;
}

// O_NOFOLLOW does not refuse a link under O_PATH (it opens the link itself),
// and with O_DIRECTORY a link reads as "not a folder": either way the answer
// is made the one openat2 gives.
int link_error_or(int dir, const std::string& name, int error) {
  struct stat info {};
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return ELOOP;
  }
  return error;
}

std::expected<UniqueFd, int> open_last(int dir, const std::string& name, int flags, mode_t mode) {
  UniqueFd fd(::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) return std::unexpected(link_error_or(dir, name, errno));
  // An O_PATH open may have succeeded on the link itself. The descriptor is examined rather than
  // the name, which could point at something else by now.
  if ((flags & O_PATH) != 0) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(errno);
    if (S_ISLNK(info.st_mode)) return std::unexpected(ELOOP);
  }
  return fd;
}

}  // namespace

std::expected<UniqueFd, int> open_without_links(const std::filesystem::path& absolute, int flags) {
  if (!absolute.is_absolute()) return std::unexpected(EINVAL);
  UniqueFd top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!top.valid()) return std::unexpected(errno);
  return open_beneath(top.get(), absolute.relative_path(), flags);
}

std::expected<UniqueFd, int> open_beneath(int dir, const std::filesystem::path& relative, int flags,
                                          mode_t mode) {
  const auto names = names_of(relative);
  if (!names) return std::unexpected(EXDEV);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const std::string path = joined(*names);
  // Eight retries at most: a ninth EAGAIN in a row goes back to the caller.
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, dir, path.c_str(), &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    // A rename elsewhere on the system during the walk asks for a retry.
    if (errno == EAGAIN && attempt < 8) continue;
    if (errno == ENOSYS) return open_beneath_by_walk(dir, relative, flags, mode);
    return std::unexpected(errno);
  }
}

std::expected<UniqueFd, int> open_beneath_by_walk(int dir, const std::filesystem::path& relative,
                                                  int flags, mode_t mode) {
  const auto names = names_of(relative);
  if (!names) return std::unexpected(EXDEV);
  if (names->empty()) return open_last(dir, ".", flags, mode);
  // Stays invalid until the first step, so the first name is opened from the caller's `dir`, which
  // is never closed here. For "a/b/c" the loop opens a and b, each move closing the folder before
  // it, and c is opened from b's descriptor.
  UniqueFd current;
  for (std::size_t i = 0; i + 1 < names->size(); ++i) {
    const int at = current.valid() ? current.get() : dir;
    const std::string& name = (*names)[i];
    UniqueFd next(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return std::unexpected(link_error_or(at, name, errno));
    current = std::move(next);
  }
  return open_last(current.valid() ? current.get() : dir, names->back(), flags, mode);
}

std::expected<UniqueFd, int> make_folders_beneath(int dir, const std::filesystem::path& relative) {
  const auto names = names_of(relative);
  if (!names) return std::unexpected(EXDEV);
  // Reopening "." gives a descriptor this function owns, so an empty path can return it and `dir`
  // stays with the caller.
  UniqueFd current(::openat(dir, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return std::unexpected(errno);
  for (const std::string& name : *names) {
    // EEXIST says only that the name is taken. The open below decides what it is: a link ends in
    // ELOOP, a plain file in ENOTDIR. Folders made before a failure are left in place.
    if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      return std::unexpected(errno);
    }
    auto next = open_last(current.get(), name, O_PATH | O_DIRECTORY, 0);
    if (!next) return std::unexpected(next.error());
    current = std::move(*next);
  }
  return current;
}

std::string error_text(int error) {
  return std::system_category().message(error);
}

}  // namespace olvy_os::posix
