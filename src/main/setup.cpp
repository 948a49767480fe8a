#include "main/setup.hpp"

#include "platform/services.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "posix/unique_fd.hpp"

#include "claude_bridge/process_tracking.hpp"
#include "claude_bridge/session_pool.hpp"
#include "context/identity.hpp"
#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "local/browser_chromium/pairing.hpp"
#include "local/jit/registry.hpp"
#include "local/watch/session.hpp"
#include "log/log.hpp"
#include "main/menu.hpp"
#include "runtime/runtime.hpp"
#include "workspace/root.hpp"
#include "workspace/watcher.hpp"

namespace olvy_os::main {
namespace {

using Fd = posix::UniqueFd;

bool is_present(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return content;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

bool write_new(const std::filesystem::path& path, std::string_view content) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  while (!content.empty()) {
    const ssize_t written = ::write(fd.get(), content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::fsync(fd.get()) == 0 && fd.close_checked() == 0;
}

void sync_folder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

void move_one(const std::filesystem::path& old_file, const std::filesystem::path& new_file,
              const std::filesystem::path& temp) {
  // Left by a move that stopped half-way: never a complete file.
  ::unlink(temp.c_str());
  if (!is_present(old_file)) return;
  // An existing new file keeps the old one too, even with equal bytes: equal
  // bytes do not prove two copies, as the store folder may be a link to the old
  // folder, and then deleting the "old" file would delete the only one.
  if (is_present(new_file)) return;
  auto bytes = read_whole(old_file);
  if (!bytes) return;
  if (!write_new(temp, *bytes) || read_whole(temp) != bytes) {
    ::unlink(temp.c_str());
    return;
  }
  // No-replace: a file that appeared meanwhile is never overwritten.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, new_file.c_str(), RENAME_NOREPLACE) != 0) {
    ::unlink(temp.c_str());
    return;
  }
  sync_folder(new_file.parent_path());
  ::unlink(old_file.c_str());
}

// Runs the awaitable on the runtime and waits here until it has finished.
void run_to_completion(runtime::Runtime& runtime, asio::awaitable<void> work) {
  try {
    if (runtime.io().stopped()) {
      // The runtime has already been shut down; the work still has to happen.
      asio::io_context local;
      asio::co_spawn(local, std::move(work), asio::detached);
      local.run();
      return;
    }
    asio::co_spawn(runtime.io(), std::move(work), asio::use_future).get();
  } catch (const std::exception& e) {
    log::error("app", fmt::format("Clean-up at exit failed: {}", e.what()));
  }
}

}  // namespace

std::string start_line() {
  return fmt::format("{} v{} starting (linux {})", context::product_name, context::version_text,
                     OLVY_ARCH);
}

void migrate_store_files(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (files::components(from) == files::components(to)) return;
  (void)files::create_private_folders(to);
  for (const char* name : moved_settings_files) {
    move_one(from / name, to / name, to / fmt::format(".{}.moving", name));
  }
}

void migrate_store_files() {
  migrate_store_files(workspace::get_root_path() / ".config", workspace::secure_store_dir());
}

std::expected<void, std::string> app_setup(App& app) {
  log::info("app", start_line());
  migrate_store_files();
  (void)workspace::init_workspace();
  app.host_state().mark_set_up();
  local::browser_chromium::resume_pairing(app);

  const std::filesystem::path root = workspace::get_root_path();
  std::error_code ignored;
  std::filesystem::create_directories(root / "workspace" / "knowledge", ignored);
  std::filesystem::create_directories(root / "workspace" / "skills", ignored);
  workspace::start_file_watcher(app, root / "workspace" / "knowledge",
                                root / "workspace" / "skills");

  claude_bridge::sweep_orphaned_sessions(app.machine().processes);
  return install_app_menu(app);
}

void handle_window_event(App& app, std::string_view label, shell::WindowEvent event) {
  // A sign-in, chat or detached window closing leaves the user's watch running.
  const bool main_window = label == context::main_window_label;
  if (main_window &&
      (event == shell::WindowEvent::close_requested || event == shell::WindowEvent::destroyed)) {
    local::watch::end_session("the Olvy OS window was closed");
  }
  // A watch the page started ends with the page, as with its window.
  if (event == shell::WindowEvent::page_lost) {
    local::watch::end_session("the Olvy OS window's page stopped");
    // The cards showed on the main window's page; its successor knows nothing of them.
    if (main_window) local::jit::registry(app).withdraw_unanswered();
  }
}

void handle_run_event(App& app, shell::RunEvent event) {
  if (event != shell::RunEvent::exit) return;
  local::watch::end_session("Olvy OS quit");
  run_to_completion(app.runtime(),
                    claude_bridge::cleanup_all_sessions(app.state<claude_bridge::SessionPool>()));
  log::info("app", exit_line);
}

}  // namespace olvy_os::main
