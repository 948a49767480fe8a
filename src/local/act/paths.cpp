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
#include "posix/unique_fd.hpp"

namespace olvy_os::local::act {
namespace {

namespace fs = std::filesystem;

std::string system_error_text(int code) {
  return std::system_category().message(code);
}

bool is_unc(std::string_view path) {
  return path.size() >= 2 && (path.starts_with("//") || path.starts_with("\\\\"));
}

std::expected<void, std::string> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A name no other writer picks, hidden in folder listings while it exists.
fs::path temporary_beside(const fs::path& target) {
  return target.parent_path() /
         fmt::format(".{}.{}.tmp", target.filename().string(), ids::new_uuid_v4());
}

}  // namespace

std::expected<std::string, std::string> open_path_blocking(
    const command::App& app, std::string_view path, const std::optional<std::string>& actor) {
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
  // given (one starting with "-", say) can read as an option.
  std::error_code ec;
  const auto target = fs::canonical(fs::path(std::string(path)), ec);
  if (ec) return std::unexpected(fmt::format("Failed to open file: {}", ec.message()));
  if (auto opened = app.machine().opener.open(target.string()); !opened) {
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
  if (auto passed = refuse_if_stopped(app); !passed) return std::unexpected(passed.error());
  DrivingIndicator indicator(app, "Writing a file", actor);
  if (content.size() > max_write_bytes) {
    return std::unexpected(
        std::string("That is more than Kesh will write in one go (50 MB limit)."));
  }
  auto checked = consent::check_path(path, true);
  if (!checked) return std::unexpected(checked.error().message);
  std::error_code ec;
  if (fs::is_directory(*checked, ec)) {
    return std::unexpected(std::string("That path is a folder, not a file."));
  }
  if (auto written = replace_file(*checked, content); !written) {
    return std::unexpected(fmt::format("Could not write the file: {}", written.error()));
  }
  auto name = files::last_component(*checked);
  if (!name || !files::is_valid_utf8(*name)) return std::string("Wrote the file.");
  return fmt::format("Wrote {}.", *name);
}

std::expected<void, std::string> replace_file(const fs::path& target, std::string_view content) {
  std::optional<mode_t> kept_mode;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    kept_mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(system_error_text(errno));
  }
  const auto temporary = temporary_beside(target);
  // 0666 lets the process's umask decide a new file's bits, as any new file gets.
  posix::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) return std::unexpected(system_error_text(errno));
  auto written = [&]() -> std::expected<void, std::string> {
    if (kept_mode && ::fchmod(fd.get(), *kept_mode) != 0) {
      return std::unexpected(system_error_text(errno));
    }
    if (auto all = write_all(fd.get(), content); !all) return all;
    if (::fsync(fd.get()) != 0) return std::unexpected(system_error_text(errno));
    if (int code = fd.close_checked(); code != 0) {
      return std::unexpected(system_error_text(code));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      return std::unexpected(system_error_text(errno));
    }
    return {};
  }();
  if (!written) {
    fd.reset();
    ::unlink(temporary.c_str());
  }
  return written;
}

}  // namespace olvy_os::local::act
