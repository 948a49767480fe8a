/*
 * Reads, reveals and appends to the application's log on behalf of the interface. The functions in
 * the inner commands namespace are thin adapters: they supply the log path or the shell and pass
 * the work to the functions above them, which take a file path and so work on any file. Reading
 * goes through a bounded tail that is trimmed to a line start, while page messages are cleaned and
 * masked before they reach the log writer.
 */
#include "diagnostics/commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "posix/unique_fd.hpp"

#include "command/app.hpp"
#include "context/log_folder.hpp"
#include "diagnostics/page_text.hpp"
#include "files/path_text.hpp"
#include "log/log.hpp"
#include "shell/shell.hpp"

namespace olvy_os::diagnostics {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

using Fd = posix::UniqueFd;

// Takes the error number as an argument so that errno is captured before formatting or closing the
// file can change it.
command::Result<std::string> read_failure(int error) {
  return std::unexpected(fmt::format("Could not read the log: {}", std::strerror(error)));
}

// Bytes from `offset` to the end of the file.
command::Result<std::string> read_from(int fd, off_t offset) {
  if (::lseek(fd, offset, SEEK_SET) < 0) return read_failure(errno);
  std::string bytes;
  char buffer[16384];
  // A read may return fewer bytes than asked, so only a result of 0 ends the loop. An interrupted
  // read is retried without losing what was already collected.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return read_failure(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::filesystem::path log_file_path() {
  return context::log_folder() / std::string(log::file_name);
}

command::Result<std::string> read_log_tail(const std::filesystem::path& file,
                                           std::optional<std::uint64_t> max_bytes) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  // Any failure to open, a missing file included, counts as an empty log; failures after this
  // point are reported as errors.
  if (!fd.valid()) return std::string();
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return read_failure(errno);

  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  // The cap applies only to a caller's value. For a file of 300,000 bytes, no value gives limit
  // 65,536 and start 234,464; a request for 1,000,000 is cut to 262,144 and starts at 37,856.
  const std::uint64_t limit = max_bytes ? std::min(*max_bytes, max_tail_bytes) : default_tail_bytes;
  const std::uint64_t start = size > limit ? size - limit : 0;
  auto read = read_from(fd.get(), static_cast<off_t>(start));
  if (!read) return read;
  std::string_view bytes = *read;
  bool cut = start > 0;
  // The file can grow between the size and the read; keep the bound.
  if (bytes.size() > limit) {
    // Drops from the front, so the newest bytes are the ones kept.
    bytes.remove_prefix(bytes.size() - static_cast<std::size_t>(limit));
    cut = true;
  }

  std::string text;
  if (cut) {
    // A cut through a multi-byte character shows as one replacement character.
    std::size_t stray = 0;
    // A UTF-8 character has at most three continuation bytes, so a longer run cannot all belong to
    // the character that was cut. Two stray bytes left from one character give one mark, not two.
    while (stray < bytes.size() && stray < 3 &&
           (static_cast<unsigned char>(bytes[stray]) & 0xC0) == 0x80) {
      ++stray;
    }
    if (stray > 0) {
      text.append(replacement_character);
      bytes.remove_prefix(stray);
    }
  }
  text.append(files::lossy_utf8(bytes));
  if (cut) {
    // The first line is probably partial after a cut, so it goes, along with any mark put before
    // it. Without a line feed the text stays whole, so the end of one very long line can still be
    // read.
    if (auto newline = text.find('\n'); newline != std::string::npos) text.erase(0, newline + 1);
  }
  return text;
}

command::Result<void> reveal_log_file(shell::Shell& shell, const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  struct stat info {};
  // Anything but a regular file, such as a directory at that path, takes the route below, which
  // makes sure the folder exists before opening it.
  if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    // The opener has no "select this file" mode here: showing the folder that
    // holds it is the reveal.
    if (auto opened = shell.open(files::display_text(folder)); !opened) {
      return std::unexpected(fmt::format("Could not reveal the log: {}", opened.error()));
    }
    return {};
  }
  // A bare file name has an empty parent path; that is answered here, before any directory is
  // created.
  if (folder.empty()) return std::unexpected(std::string("No log folder on this platform"));
  std::error_code ec;
  // A folder that already exists is no error, so repeated calls are fine.
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(fmt::format("Could not open the log folder: {}", ec.message()));
  if (auto opened = shell.open(files::display_text(folder)); !opened) {
    return std::unexpected(fmt::format("Could not open the log folder: {}", opened.error()));
  }
  return {};
}

void log_from_webview(std::string_view level, std::string_view scope, std::string_view message) {
  const log::Level record_level = level == "error"  ? log::Level::error
                                  : level == "warn" ? log::Level::warn
                                                    : log::Level::info;
  // Cleaning must come before masking. scrub_secrets splits on spaces only, and in "Bearer", line
  // feed, value, each set apart by spaces, the line feed would count as the word to mask and the
  // value would stay readable. Once sanitize_message has made it a space, the value is the next
  // non-empty word and is masked.
  log::write(
      record_level, "webview",
      fmt::format("[{}] {}", sanitize_scope(scope), scrub_secrets(sanitize_message(message))));
}

namespace commands {

command::Result<std::string> diagnostics_log_path(const command::CommandContext& /*ctx*/) {
  return files::display_text(log_file_path());
}

command::Result<std::string> read_log_tail(const command::CommandContext& /*ctx*/,
                                           command::opt<std::uint64_t> max_bytes) {
  // The qualifier is needed: inside this namespace the plain name finds the command itself, which
  // hides the outer function.
  return diagnostics::read_log_tail(log_file_path(), max_bytes);
}

command::Result<void> reveal_log_file(const command::CommandContext& ctx) {
  return diagnostics::reveal_log_file(ctx.app.shell(), log_file_path());
}

command::Result<void> log_from_webview(const command::CommandContext& /*ctx*/, std::string level,
                                       std::string scope, std::string message) {
  // Writing the record has no result to pass on, so the page gets success for any level, scope or
  // message.
  diagnostics::log_from_webview(level, scope, message);
  return {};
}

}  // namespace commands
}  // namespace olvy_os::diagnostics
