#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>

#include "posix/unique_fd.hpp"

// Opening by a path that was checked, so that what is opened is what was
// checked: every name is crossed without following a link, starting from a
// descriptor of a folder the caller trusts. A link swapped into the path since
// the check (or a ".." in it) fails the open instead of leading elsewhere.
namespace olvy_os::posix {

// An absolute path opened with no link crossed anywhere along it: the
// folder a walk starts from. Answers the system's error number on failure.
std::expected<UniqueFd, int> open_without_links(const std::filesystem::path& absolute, int flags);

// `relative` opened beneath the folder `dir`: no component may be a link,
// "..", or absolute, so the result always lies inside `dir`. An empty path
// opens `dir` itself. `mode` applies with O_CREAT. Uses openat2 with
// RESOLVE_BENEATH and falls back to `open_beneath_by_walk` where the kernel
// lacks it. Any thread.
std::expected<UniqueFd, int> open_beneath(int dir, const std::filesystem::path& relative, int flags,
                                          mode_t mode = 0);

// The same answer reached one component at a time with O_NOFOLLOW; kept
// callable so that both ways are tested on a kernel that has openat2.
std::expected<UniqueFd, int> open_beneath_by_walk(int dir, const std::filesystem::path& relative,
                                                  int flags, mode_t mode = 0);

// The folder `relative` beneath `dir`, each missing folder made with mkdirat
// (0777 before the umask, as any folder the user makes) and each existing one
// entered without following a link.
std::expected<UniqueFd, int> make_folders_beneath(int dir, const std::filesystem::path& relative);

// The system's description of an error number.
std::string error_text(int error);

}  // namespace olvy_os::posix
