/*
 * Replaces a program file by writing the new bytes to a uniquely named neighbour and renaming it
 * over the target. The order is write, set the mode, sync, close, rename; a failure at any step
 * removes the temporary file and leaves the target alone.
 */
#include "updater/installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "ids/uuid.hpp"
#include "posix/unique_fd.hpp"

namespace olvy_os::updater {

std::expected<void, std::string> ReplacingInstaller::install(
    std::span<const std::uint8_t> program) {
  // Beside the target, so the rename stays on one file system and is atomic.
  const std::filesystem::path temporary =
      target_.parent_path() /
      fmt::format(".{}.update-{}", target_.filename().string(), ids::new_uuid_v4());
  auto failed = [&](std::string_view step) {
    // Saved first because unlink may overwrite errno.
    int err = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(
        fmt::format("The update could not be installed ({} failed: {}); the "
                    "running version was kept.",
                    step, std::strerror(err)));
  };

  posix::UniqueFd fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0755));
  if (!fd.valid()) return failed("creating the new file");
  std::size_t written = 0;
  while (written < program.size()) {
    // write may accept fewer bytes than asked, so the loop continues from the count reached.
    ssize_t n = ::write(fd.get(), program.data() + written, program.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("writing the new file");
    }
    written += static_cast<std::size_t>(n);
  }
  // The creation mode is narrowed by the umask; the program must be executable.
  if (::fchmod(fd.get(), 0755) != 0) return failed("making the new file executable");
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return failed("writing the new file");
  if (int err = fd.close_checked(); err != 0) {
    // `failed` reads errno, so the error returned by the close is put there.
    errno = err;
    return failed("writing the new file");
  }
  if (::rename(temporary.c_str(), target_.c_str()) != 0) return failed("replacing the program");
  return {};
}

std::filesystem::path running_program() {
  std::error_code error;
  // Once the running file has been replaced, Linux adds " (deleted)" to this link, so the path has
  // to be read before an installation.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace olvy_os::updater
