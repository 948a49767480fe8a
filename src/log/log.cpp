/*
 * Formats log records and writes them to a size-limited file and then to the console descriptor.
 * The free functions fetch the shared process logger under one mutex and then call it; the Logger
 * holds a mutex of its own while it formats and writes. init puts a new logger in place, and a
 * record written before that goes to a logger on standard error alone. LogFile counts its own
 * bytes to decide when to start over, and a Logger whose file fails drops it for good.
 */
#include "log/log.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "paths/paths.hpp"

namespace olvy_os::log {
namespace {

std::string errno_text(int err) {
  return std::strerror(err);
}

// Writes all of `data`, retrying short writes and interruptions.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is left as write set it, for the caller's message. Part of the data may already have
      // been written.
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::error:
      return "ERROR";
    case Level::warn:
      return "WARN";
    case Level::info:
      return "INFO";
    case Level::debug:
      return "DEBUG";
    case Level::trace:
      return "TRACE";
  }
  // Reached only by a value that is none of the enumerators. Without a default case, compilers can
  // warn when a new level is not handled above.
  return "INFO";
}

bool is_enabled(Level level) {
  // Depends on the enumerators running from error to trace; reordering them changes what is
  // logged.
  return level <= Level::info;
}

std::string format_record(std::chrono::system_clock::time_point when, std::string_view target,
                          Level level, std::string_view message) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  // Fills the local tm, where gmtime would use a buffer shared between threads.
  gmtime_r(&seconds, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 2025-01.
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}\n", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, target,
                     level_name(level), message);
}

LogFile::LogFile(std::filesystem::path path, int fd, std::uint64_t size)
    : path_(std::move(path)), fd_(fd), size_(size) {}

// The source is left with -1, so its destructor does not close the descriptor that moved here.
LogFile::LogFile(LogFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

// Closes the file held so far before taking over the other. Without the self check, a move onto
// itself would close the descriptor it is meant to keep.
LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<LogFile, std::string> LogFile::open(std::filesystem::path path) {
  // O_APPEND puts each write at the file's current end, and O_CLOEXEC keeps the descriptor out of
  // programs the host starts.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(fmt::format("Could not open the log file: {}.", errno_text(errno)));
  }
  // The log can hold what the user worked on: the owner's alone, whatever
  // mode an older file or the umask gave it.
  ::fchmod(fd, 0600);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(fmt::format("Could not read the log file's size: {}.", errno_text(err)));
  }
  // From here the object owns fd, so the early return below needs no close of its own.
  LogFile file(std::move(path), fd, static_cast<std::uint64_t>(st.st_size));
  if (file.size_ >= size_limit) {
    if (auto restarted = file.start_over(); !restarted) return std::unexpected(restarted.error());
  }
  return file;
}

std::expected<void, std::string> LogFile::start_over() {
  ::close(fd_);
  // Cleared at once, so that if the open below fails, the destructor does not close a number that
  // may by then belong to another file.
  fd_ = -1;
  std::error_code ec;
  // A failed delete is ignored, since O_TRUNC in the open below empties a file that is still
  // there.
  std::filesystem::remove(path_, ec);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Reset even when the open failed: the next append then skips the start-over and stops at its
  // own check of fd_.
  size_ = 0;
  if (fd_ < 0) {
    return std::unexpected(fmt::format("Could not start a new log file: {}.", errno_text(errno)));
  }
  ::fchmod(fd_, 0600);
  return {};
}

std::expected<void, std::string> LogFile::append(std::string_view record) {
  // At 4,999,990 bytes a record of 10 still fits and one of 11 starts the file over. A record
  // longer than the whole limit goes into an empty file, as starting over would gain nothing.
  if (size_ > 0 && size_ + record.size() > size_limit) {
    if (auto restarted = start_over(); !restarted) return restarted;
  }
  if (fd_ < 0) return std::unexpected(std::string("The log file is not open."));
  if (!write_all(fd_, record)) {
    return std::unexpected(fmt::format("Could not write to the log file: {}.", errno_text(errno)));
  }
  size_ += record.size();
  return {};
}

Logger::Logger(std::optional<LogFile> file, int console_fd, Now now)
    : file_(std::move(file)), console_fd_(console_fd), now_(std::move(now)) {}

void Logger::write(Level level, std::string_view target, std::string_view message) {
  if (!is_enabled(level)) return;
  std::lock_guard lock(mutex_);
  // The clock is read under the lock, so records are stamped in the order they are written.
  std::string record = format_record(now_(), target, level, message);
  if (file_) {
    if (auto written = file_->append(record); !written) {
      // A file that can no longer be written must not stop the host: carry on
      // with the console alone and say why once.
      write_all(console_fd_, format_record(now_(), "app", Level::warn, written.error()));
      // Closes the file, and later records skip it. The record that failed still reaches the
      // console below, after the warning.
      file_.reset();
    }
  }
  // A negative descriptor means no console. A failed console write is ignored, as there is nowhere
  // left to report it.
  if (console_fd_ >= 0) write_all(console_fd_, record);
}

// Empty also once a failed write has dropped the file. The path is copied while the lock is held.
std::optional<std::filesystem::path> Logger::file_path() const {
  std::lock_guard lock(mutex_);
  if (!file_) return std::nullopt;
  return file_->path();
}

namespace {

std::mutex g_logger_mutex;
std::shared_ptr<Logger> g_logger;

// Returns a shared pointer, so a thread still writing keeps its logger alive when init replaces
// it; the old file closes with its last holder. The mutex is released before any record is
// written.
std::shared_ptr<Logger> process_logger() {
  std::lock_guard lock(g_logger_mutex);
  if (!g_logger) {
    g_logger = std::make_shared<Logger>(std::nullopt, STDERR_FILENO,
                                        [] { return std::chrono::system_clock::now(); });
  }
  return g_logger;
}

}  // namespace

void init(const std::filesystem::path& folder) {
  std::optional<LogFile> file;
  std::string problem;
  if (auto made = paths::make_private_dir(folder); !made) {
    problem = made.error() + " Logging to standard error only.";
  } else if (auto opened = LogFile::open(folder / std::string(file_name)); opened) {
    file = std::move(*opened);
  } else {
    problem = opened.error() + " Logging to standard error only.";
  }
  // Built in full before the lock is taken, so other threads see either the old logger or the
  // finished new one.
  auto logger = std::make_shared<Logger>(std::move(file), STDERR_FILENO,
                                         [] { return std::chrono::system_clock::now(); });
  {
    std::lock_guard lock(g_logger_mutex);
    g_logger = logger;
  }
  // Written after the swap and outside the lock, and to this logger directly, so a later init
  // cannot redirect it.
  if (!problem.empty()) logger->write(Level::warn, "app", problem);
}

std::optional<std::filesystem::path> file_path() {
  return process_logger()->file_path();
}

void write(Level level, std::string_view target, std::string_view message) {
  // Logger::write tests this too; here it spares a disabled record the global lock and the
  // creation of a logger.
  if (!is_enabled(level)) return;
  process_logger()->write(level, target, message);
}

}  // namespace olvy_os::log
