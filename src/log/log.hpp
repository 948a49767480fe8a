#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One logging facade for the whole host. Records of level Info and above go to
// the log file (when it could be opened) and then to standard error, one whole
// line each, in the form
//   [2025-01-31][08:05:09][target][INFO] message
// with the time in UTC.
namespace olvy_os::log {

enum class Level { error, warn, info, debug, trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// True for the levels that are written (error, warn, info).
bool is_enabled(Level level);

// One record as a line ending in a line feed.
std::string format_record(std::chrono::system_clock::time_point when, std::string_view target,
                          Level level, std::string_view message);

// The log file and its start-over rule: before a record that would take a
// non-empty file past the limit, the file is deleted and a new one started
// with that record. No old content is kept.
class LogFile {
 public:
  static constexpr std::uint64_t size_limit = 5'000'000;

  // Opens the file for appending, creating it when missing. A file already at
  // or past the limit is started over before anything is written.
  static std::expected<LogFile, std::string> open(std::filesystem::path path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Appends the record whole, starting over first when the rule asks for it.
  // Not thread-safe: the Logger serialises writers.
  std::expected<void, std::string> append(std::string_view record);

  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  LogFile(std::filesystem::path path, int fd, std::uint64_t size);
  std::expected<void, std::string> start_over();

  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Writes records to an optional file and then to a console descriptor. Safe to
// call from any thread: a record is formatted and written under one lock, so
// lines never interleave.
class Logger {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;

  Logger(std::optional<LogFile> file, int console_fd, Now now);

  void write(Level level, std::string_view target, std::string_view message);

  // The file being written, if any.
  std::optional<std::filesystem::path> file_path() const;

 private:
  mutable std::mutex mutex_;
  std::optional<LogFile> file_;
  int console_fd_;
  Now now_;
};

// The file name inside the log folder.
inline constexpr std::string_view file_name = "olvy-os.log";

// Points the process logger at `folder`/olvy-os.log, creating the folder with
// its parents. When the folder or the file cannot be made, logging goes on to
// standard error alone and the reason is reported there once.
void init(const std::filesystem::path& folder);

// The process log file, when one is open.
std::optional<std::filesystem::path> file_path();

void write(Level level, std::string_view target, std::string_view message);
inline void error(std::string_view target, std::string_view message) {
  write(Level::error, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
  write(Level::warn, target, message);
}
inline void info(std::string_view target, std::string_view message) {
  write(Level::info, target, message);
}
inline void debug(std::string_view target, std::string_view message) {
  write(Level::debug, target, message);
}

}  // namespace olvy_os::log
