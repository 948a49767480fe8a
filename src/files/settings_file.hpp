#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "posix/unique_fd.hpp"

// A settings file that is always replaced whole: the new content goes to a
// temporary file in the same folder (mode 0600 from creation) which is then
// renamed over the old one, so readers see the old file or the new one, never
// a mixture. Every change runs under one process-wide mutex per file path and
// an flock on the sibling lock file ".NAME.lock", so two read-change-write
// cycles on the same file never lose one another, in one process or in two.
// Taking the lock removes temporary files a writer killed mid-write left.
namespace olvy_os::files {

enum class LoadError {
  missing,     // no file there: a writer may start from scratch
  unreadable,  // the file exists but could not be read
  malformed,   // the file was read but its content is not what was expected
};

struct LoadFailure {
  LoadError kind;
  std::string sentence;  // names the file by its name alone, never its folder
};

template <typename T>
using Loaded = std::expected<T, LoadFailure>;

// Creates every missing folder of `folder` with mode 0700; existing folders
// are left as they are. Answers a sentence naming the system's error.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

class SettingsFile {
 public:
  // What a change answers: the new whole content, nothing to leave the file as
  // it is, or a sentence that abandons the change.
  using Outcome = std::expected<std::optional<std::string>, std::string>;
  using TextChange = std::function<Outcome(const Loaded<std::string>& current)>;
  using JsonChange = std::function<Outcome(const Loaded<nlohmann::json>& current)>;

  explicit SettingsFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // A file the user owns (not one of ours) keeps its permission bits when
  // replaced; a new one is still made 0600.
  SettingsFile& keeping_permissions() {
    keep_permissions_ = true;
    return *this;
  }

  // Reads without the lock: a rename is atomic, so a reader never sees half a file.
  Loaded<std::string> read_text() const;

  // As read_text, with text that is not JSON reported as malformed.
  Loaded<nlohmann::json> read_json() const;

  // Replaces the file with `content`, creating the folder (0700) when missing.
  std::expected<void, std::string> write_text(std::string_view content) const;

  // Read, change and write under the file's lock. `change` must not call
  // update or write on the same file (the lock is not re-entrant); reading is fine.
  std::expected<void, std::string> update_text(const TextChange& change) const;
  std::expected<void, std::string> update_json(const JsonChange& change) const;

 private:
  // Creates the folder when missing; the lock lasts as long as the descriptor.
  std::expected<posix::UniqueFd, std::string> lock_across_processes() const;
  std::expected<void, std::string> write_unlocked(std::string_view content) const;

  std::filesystem::path path_;
  bool keep_permissions_ = false;
};

}  // namespace olvy_os::files
