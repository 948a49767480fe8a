/*
 * Reads a settings file and replaces it whole, so that a reader sees the old or the new content
 * and not a mix. Writers take a mutex for this path first, then a lock on a sibling file against
 * other processes, and hold both until the write is done. The write fills a temporary file, syncs
 * it and renames it over the target. Reading takes no lock and relies on that rename.
 */
#include "files/settings_file.hpp"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "posix/unique_fd.hpp"

#include "files/path_text.hpp"

namespace olvy_os::files {
namespace {

using UniqueFd = posix::UniqueFd;

std::string system_error_text(int error) {
  return std::strerror(error);
}

// Error sentences name a file or folder by its last name only, without the path leading to it.
std::string file_name_of(const std::filesystem::path& path) {
  return display_text(path.filename());
}

// Paths are keyed lexically: two spellings of one file through a link get two
// mutexes, which is fine because every writer builds the path the same way.
std::mutex& lock_for(const std::filesystem::path& path) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // With the working directory /home/u, "a/../s.json" and "/home/u/s.json" get the same key. If no
  // absolute path can be made, the path is used as given.
  const std::string key = (ec ? path : absolute).lexically_normal().native();
  // Guards the map only; the caller locks the returned mutex itself. Entries are never removed, so
  // the reference outlives this guard.
  std::lock_guard guard(registry_mutex);
  auto& slot = locks[key];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

// One write may take only part of the data: if 4096 of 10000 bytes are taken, the loop goes on
// with the other 5904. After false, errno still holds the cause, which write_unlocked reads.
bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The name of a temporary file of `file_name` (the mkostemp pattern, its six
// random characters matched by length).
bool is_temporary_of(std::string_view entry, const std::string& file_name) {
  // For "s.json" the prefix ".s.json.tmp-" has 12 bytes, so only names of 18 bytes match and the
  // lock file ".s.json.lock" does not.
  const std::string prefix = "." + file_name + ".tmp-";
  return entry.size() == prefix.size() + 6 && entry.starts_with(prefix);
}

// Every writer of the file holds its lock while its temporary file exists, so
// one found while the lock is held was left by a writer that died mid-write.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& file_name) {
  DIR* dir = ::opendir(folder.c_str());
  // Cleaning up is best effort: if the folder cannot be listed, the write still goes on.
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (is_temporary_of(entry->d_name, file_name)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Makes the rename itself durable; a failure here loses nothing already written.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

// Tries each level from the top down: "a/b/c" makes "a", "a/b" and "a/b/c". Only folders made here
// get mode 0700; existing ones keep theirs.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path current;
  for (const auto& part : folder) {
    current /= part;
    if (part.empty()) continue;
    if (::mkdir(current.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return std::unexpected(fmt::format("The folder {} could not be created ({}).",
                                       file_name_of(current), system_error_text(errno)));
  }
  struct stat info {};
  // EEXIST above says only that the name is taken, perhaps by a plain file, so the kind is checked
  // here. stat follows links, so a link to a folder passes.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::unexpected(fmt::format("{} is not a folder.", file_name_of(folder)));
  }
  return {};
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

Loaded<std::string> SettingsFile::read_text() const {
  UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    // ENOTDIR: a parent is a plain file, so this file cannot exist either.
    if (error == ENOENT || error == ENOTDIR) {
      return std::unexpected(
          LoadFailure{LoadError::missing,
                      fmt::format("The settings file {} does not exist.", file_name_of(path_))});
    }
    return std::unexpected(LoadFailure{LoadError::unreadable,
                                       fmt::format("The settings file {} could not be read ({}).",
                                                   file_name_of(path_), system_error_text(error))});
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(LoadFailure{
          LoadError::unreadable, fmt::format("The settings file {} could not be read ({}).",
                                             file_name_of(path_), system_error_text(errno))});
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

Loaded<nlohmann::json> SettingsFile::read_json() const {
  auto text = read_text();
  if (!text) return std::unexpected(std::move(text.error()));
  // With exceptions off, bad text gives a discarded value. An empty file counts as malformed too,
  // not as an empty object.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded()) {
    return std::unexpected(
        LoadFailure{LoadError::malformed,
                    fmt::format("The settings file {} is not valid JSON.", file_name_of(path_))});
  }
  return value;
}

// The returned descriptor is the lock: flock lasts until it is closed, also by the end of the
// process, so the caller must keep it for the whole change.
std::expected<posix::UniqueFd, std::string> SettingsFile::lock_across_processes() const {
  // Said as a failed write: the change it guards is what did not happen.
  const auto failed = [this](const std::string& why) {
    return std::unexpected(
        fmt::format("The settings file {} could not be written ({}).", file_name_of(path_), why));
  };
  const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
  if (auto made = create_private_folders(folder); !made) {
    return std::unexpected(fmt::format("The settings file {} could not be written. {}",
                                       file_name_of(path_), made.error()));
  }
  // A sibling that is never removed: removing it would let two processes lock
  // two different files of the same name.
  const std::string file_name = path_.filename().native();
  const std::filesystem::path lock_path = folder / ("." + file_name + ".lock");
  UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return failed(system_error_text(errno));
  // Waits as long as another process holds the lock; a signal may interrupt the wait, which then
  // starts again.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return failed(system_error_text(errno));
  }
  // Only once the lock is held, or this could delete a temporary file another process is still
  // filling.
  remove_stale_temporaries(folder, file_name);
  return fd;
}

std::expected<void, std::string> SettingsFile::write_text(std::string_view content) const {
  std::lock_guard guard(lock_for(path_));
  auto held = lock_across_processes();
  if (!held) return std::unexpected(std::move(held.error()));
  return write_unlocked(content);
}

// `change` also receives a failed read, so it decides what a missing file means. Its error stops
// the update, an empty optional leaves the file untouched, and text is written. It must not write
// or update the same path itself: the mutex is not recursive.
std::expected<void, std::string> SettingsFile::update_text(const TextChange& change) const {
  std::lock_guard guard(lock_for(path_));
  auto held = lock_across_processes();
  if (!held) return std::unexpected(std::move(held.error()));
  auto next = change(read_text());
  if (!next) return std::unexpected(std::move(next.error()));
  if (!next->has_value()) return {};
  return write_unlocked(**next);
}

std::expected<void, std::string> SettingsFile::update_json(const JsonChange& change) const {
  std::lock_guard guard(lock_for(path_));
  auto held = lock_across_processes();
  if (!held) return std::unexpected(std::move(held.error()));
  // Read under both locks, so no other writer using them can slip in between this read and the
  // write.
  auto next = change(read_json());
  if (!next) return std::unexpected(std::move(next.error()));
  if (!next->has_value()) return {};
  return write_unlocked(**next);
}

// Takes no lock itself; the caller must already hold both.
std::expected<void, std::string> SettingsFile::write_unlocked(std::string_view content) const {
  const auto failed = [this](int error) {
    return std::unexpected(fmt::format("The settings file {} could not be written ({}).",
                                       file_name_of(path_), system_error_text(error)));
  };
  const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
  if (auto made = create_private_folders(folder); !made) {
    return std::unexpected(fmt::format("The settings file {} could not be written. {}",
                                       file_name_of(path_), made.error()));
  }

  // Same folder as the target, so the rename never crosses a file system.
  std::string temp = (folder / ("." + path_.filename().native() + ".tmp-XXXXXX")).native();
  // mkostemp puts the real name into `temp` in place, and the rename and unlink below depend on
  // it.
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) return failed(errno);

  mode_t mode = 0600;
  struct stat existing {};
  // The mask drops the file type bits: 0100644 gives 0644. A new file, or one whose mode is not
  // kept, gets 0600.
  if (keep_permissions_ && ::stat(path_.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  int error = 0;
  // The first failing step skips the rest, so errno is its own. The sync comes before the rename,
  // or a crash could leave the target's name on data that never reached the disk.
  if (::fchmod(fd.get(), mode) != 0 || !write_all(fd.get(), content) || ::fsync(fd.get()) != 0) {
    error = errno;
  }
  // The descriptor is closed in every case, but an earlier error wins over one from closing.
  if (const int closed = fd.close_checked(); error == 0 && closed != 0) error = closed;
  if (error == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return failed(error);
  }
  sync_folder(folder);
  return {};
}

}  // namespace olvy_os::files
