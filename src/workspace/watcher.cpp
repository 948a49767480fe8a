/*
 * Turns kernel notices about two folders into debounced change events for the host's windows.
 * start_file_watcher sets up an inotify source and hands it to a detached thread, which runs
 * WatcherCore::step about every 100 ms. A step drains the source, lets note drop echoes of host
 * writes and saves that changed no text, then releases the paths that have been quiet long enough.
 * WatcherState is shared between that thread and the host's callers: the cooldowns and the pause
 * switch have a mutex each, and the Lifetime block decides whether a pass may touch the host at
 * all.
 */
#include "workspace/watcher.hpp"

#include <openssl/evp.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "command/host_events.hpp"
#include "log/log.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"

namespace olvy_os::workspace {
namespace {

constexpr std::string_view log_target = "olvy_os::workspace";

// IN_DONT_FOLLOW is an option of the watch call, not an event. Together with IN_ONLYDIR it makes
// the kernel refuse a link to a folder, which keeps a link loop from being walked.
constexpr uint32_t watch_mask =
    IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DONT_FOLLOW;

std::string error_text(int error) {
  return std::system_category().message(error);
}

std::string join(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

// Follows links, and answers false on an error, so a path that has just been deleted counts as no
// folder.
bool is_folder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

// The comparison is case-sensitive. "notes.md" passes, while a file named just ".md" has an empty
// extension and does not.
bool has_md_extension(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_stem() && p.extension() == ".md";
}

// The text after `folder`, every leading "/" removed.
std::string relative_to(const std::string& path, const std::string& folder) {
  // substr throws if `folder` is longer than `path`, so callers must have matched the prefix
  // first. "/k/a/b.md" under "/k" gives "a/b.md".
  std::string_view rest = std::string_view(path).substr(folder.size());
  while (rest.starts_with('/')) rest.remove_prefix(1);
  return std::string(rest);
}

}  // namespace

// ---- inotify -------------------------------------------------------------

std::expected<std::unique_ptr<InotifyEventSource>, std::string> InotifyEventSource::create() {
  // Non-blocking, because take() reads until the queue is empty and relies on the read failing
  // then instead of waiting. Close-on-exec keeps the descriptor out of programs the host launches.
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return std::unexpected(error_text(errno));
  return std::unique_ptr<InotifyEventSource>(new InotifyEventSource(fd));
}

InotifyEventSource::~InotifyEventSource() {
  ::close(fd_);
}

std::expected<void, std::string> InotifyEventSource::watch(const std::filesystem::path& folder) {
  // The watched folder itself may be a link; the folders below it are not followed.
  const int wd =
      ::inotify_add_watch(fd_, folder.c_str(), (watch_mask & ~IN_DONT_FOLLOW) | IN_ONLYDIR);
  if (wd < 0) return std::unexpected(error_text(errno));
  folders_[wd] = folder.string();
  // Only a failure on the top folder itself reaches the caller; a listing error ends the walk
  // quietly. The null report below means that what exists at set-up is not announced as new.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) watch_tree(it->path().string(), nullptr);
  }
  return {};
}

// The watch is added before the folder is listed, so an entry made between the two steps is caught
// by at least one of them. It may be reported by both, which does no harm because pending changes
// are keyed by path.
void InotifyEventSource::watch_tree(const std::string& folder, std::vector<FileEvent>* report) {
  // Watching a folder already watched (a renamed one) gives back its descriptor,
  // which then names the folder's new path.
  const int wd = ::inotify_add_watch(fd_, folder.c_str(), watch_mask | IN_ONLYDIR);
  if (wd < 0) return;
  folders_[wd] = folder;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (report) report->push_back({"created", {path}});
    if (it->is_directory(ec) && !it->is_symlink(ec)) watch_tree(path, report);
  }
}

void InotifyEventSource::forget_tree(const std::string& folder) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    // The added "/" keeps siblings apart: forgetting "/k/a" drops "/k/a/b" but leaves "/k/ab".
    if (it->second == folder || it->second.starts_with(folder + "/")) {
      ::inotify_rm_watch(fd_, it->first);
      // Removing a watch makes the kernel queue an IN_IGNORED record, for which take() later finds
      // nothing left to erase.
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<FileEvent> InotifyEventSource::take() {
  std::vector<FileEvent> events;
  alignas(inotify_event) std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got <= 0) {
      // A read cut short by a signal is tried again; any other failure, normally an empty queue,
      // ends the drain with what was gathered.
      if (got < 0 && errno == EINTR) continue;
      return events;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event raw;
      std::memcpy(&raw, buffer.data() + at, sizeof raw);
      const char* name = buffer.data() + at + sizeof raw;
      // Moves past the header and its padded name before any `continue` below, or the loop would
      // stay on the same record. With a 16-byte header and `len` 16, the next record starts 32
      // bytes on.
      at += static_cast<ssize_t>(sizeof raw + raw.len);
      // The kernel sends this when a watch is gone, for instance because its folder was deleted.
      if (raw.mask & IN_IGNORED) {
        folders_.erase(raw.wd);
        continue;
      }
      auto folder = folders_.find(raw.wd);
      // Records still queued for a forgotten folder have no entry here, and a record about the
      // watched folder itself carries no name.
      if (folder == folders_.end() || raw.len == 0) continue;
      const std::string path =
          join(folder->second, std::string_view(name, ::strnlen(name, raw.len)));
      const bool is_dir = (raw.mask & IN_ISDIR) != 0;
      if (raw.mask & IN_CREATE) {
        events.push_back({"created", {path}});
        // Files can land in a new folder before its watch exists, so the walk reports what it
        // finds there.
        if (is_dir) watch_tree(path, &events);
      } else if (raw.mask & IN_MOVED_FROM) {
        events.push_back({"modified", {path}});
        // Its watches would go on naming the old path; a move inside the tree
        // watches it again under the new one.
        if (is_dir) forget_tree(path);
      } else if (raw.mask & IN_MODIFY) {
        events.push_back({"modified", {path}});
      } else if (raw.mask & IN_MOVED_TO) {
        events.push_back({"modified", {path}});
        if (is_dir) watch_tree(path, nullptr);
      } else if (raw.mask & IN_DELETE) {
        events.push_back({"removed", {path}});
      }
    }
  }
}

// ---- state ---------------------------------------------------------------

WatcherState::WatcherState() : lifetime_(std::make_shared<Lifetime>()) {}

WatcherState::~WatcherState() {
  end();
}

void WatcherState::end() {
  // A pass holds this mutex while it emits, so the lock waits for it. Calling end() from inside
  // such an emit would deadlock, as the mutex is not recursive.
  std::lock_guard lock(lifetime_->mutex);
  lifetime_->ended = true;
}

void WatcherState::register_write_cooldown(const std::string& path, SteadyTime now) {
  std::lock_guard lock(cooldowns_mutex_);
  cooldowns_[path] = now;
}

// An echo does not use up its entry, because one write can raise several events. For a write at
// 10.0 s, an event at 12.9 s is an echo, while one at 13.0 s is not and erases the entry. Paths
// are compared as text, so both sides must spell them alike.
bool WatcherState::is_echo(const std::string& path, SteadyTime now) {
  std::lock_guard lock(cooldowns_mutex_);
  auto found = cooldowns_.find(path);
  if (found == cooldowns_.end()) return false;
  if (now - found->second < echo_window) return true;
  cooldowns_.erase(found);
  return false;
}

void WatcherState::set_paused(bool paused) {
  std::lock_guard lock(paused_mutex_);
  paused_ = paused;
}

bool WatcherState::paused() const {
  std::lock_guard lock(paused_mutex_);
  return paused_;
}

void register_write_cooldown(const command::App& app, const std::string& path) {
  app.state<WatcherState>().register_write_cooldown(path, app.machine().clock.steady_now());
}

bool is_echo(const command::App& app, const std::string& path) {
  return app.state<WatcherState>().is_echo(path, app.machine().clock.steady_now());
}

std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(text.data(), text.size(), digest, &digest_size, EVP_sha256(), nullptr);
  std::string hex;
  hex.reserve(digest_size * 2);
  for (unsigned int i = 0; i < digest_size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// ---- the loop ------------------------------------------------------------

std::vector<WatcherEvent> WatcherCore::step(FileEventSource& source, SteadyTime now) {
  // Events that arrive during a pause are drained and lost for good. Changes already pending stay
  // and are released after the pause.
  if (state_.paused()) {
    (void)source.take();
    return {};
  }
  for (const FileEvent& event : source.take()) {
    for (const std::string& path : event.paths) note(event.action, path, now);
  }

  std::vector<WatcherEvent> out;
  for (auto it = pending_changes_.begin(); it != pending_changes_.end();) {
    const auto& [path, change] = *it;
    // note() restarts the time on each event it accepts. Events at 0 and 400 ms therefore give one
    // report, at the first pass later than 900 ms.
    if (now - change.second <= quiet_time) {
      ++it;
      continue;
    }
    std::string name;
    std::string folder;
    if (path.starts_with(knowledge_)) {
      name = std::string(command::host_events::ke_file_changed);
      folder = knowledge_;
    } else if (path.starts_with(skills_)) {
      name = std::string(command::host_events::skill_file_changed);
      folder = skills_;
    }
    if (!name.empty()) {
      nlohmann::ordered_json payload;
      payload["abs_path"] = path;
      payload["action"] = change.first;
      payload["path"] = relative_to(path, folder);
      out.push_back({std::move(name), std::move(payload)});
    }
    // `path` and `change` refer into this entry, so it may go only after the payload has been
    // built.
    it = pending_changes_.erase(it);
  }
  return out;
}

void WatcherCore::note(const std::string& action, const std::string& path, SteadyTime now) {
  if (state_.is_echo(path, now)) {
    // The host's own text becomes the one a later save is compared with, so a
    // user who saves their earlier text again after a host write is heard.
    if (!is_folder(path)) {
      if (auto content = read_text(path)) content_hashes_[path] = sha256_hex(*content);
    }
    return;
  }
  const bool folder = is_folder(path);
  if (!folder && !has_md_extension(path)) return;
  // Only a modified file is compared by hash. A path seen for the first time has an empty stored
  // hash, which equals no digest, so it passes; a file that can't be read is passed on too.
  if (action == "modified" && !folder) {
    if (auto content = read_text(path)) {
      std::string hash = sha256_hex(*content);
      auto& stored = content_hashes_[path];
      if (stored == hash) return;
      stored = std::move(hash);
    }
  }
  // The last action wins: "created" followed by "modified" within the quiet time is reported as
  // "modified".
  pending_changes_[path] = {action, now};
}

// ---- the thread ----------------------------------------------------------

namespace {

// The watcher thread's body, until the host whose `lifetime` it is goes away.
void run_watcher(command::App app, std::unique_ptr<FileEventSource> source, std::string knowledge,
                 std::string skills, std::shared_ptr<WatcherState::Lifetime> lifetime) {
  // Built inside the first pass, because it keeps a reference to the WatcherState, which is known
  // to exist only under the lock.
  std::optional<WatcherCore> core;
  for (;;) {
    {
      // The host's state and shell are used only while the host is known to live.
      std::lock_guard alive(lifetime->mutex);
      if (lifetime->ended) return;
      if (!core) core.emplace(knowledge, skills, app.state<WatcherState>());
      for (auto& event : core->step(*source, app.machine().clock.steady_now())) {
        app.emit(std::move(event.name), std::move(event.payload));
      }
    }
    // Sleeps after the lock is released, so end() waits for a pass at most and not for the
    // interval.
    std::this_thread::sleep_for(poll_interval);
  }
}

}  // namespace

void start_file_watcher(const command::App& app, const std::filesystem::path& knowledge,
                        const std::filesystem::path& skills) {
  // The watches are set up before this returns, so nothing saved after set-up is missed
  // and the log lines keep their place among set-up's.
  auto source = InotifyEventSource::create();
  if (!source) {
    log::error(log_target, "[olvy-os] Failed to create file watcher: " + source.error());
    return;
  }
  // A folder that can't be watched is logged, and the other one is watched all the same.
  if (auto watched = (*source)->watch(knowledge); !watched) {
    log::error(log_target, "[olvy-os] Failed to watch knowledge dir: " + watched.error());
  }
  if (auto watched = (*source)->watch(skills); !watched) {
    log::error(log_target, "[olvy-os] Failed to watch skills dir: " + watched.error());
  }
  log::info(log_target, "[olvy-os] File watcher started for knowledge/ and skills/");
  // The thread owns a share of the Lifetime block, so it can still read `ended` after the
  // WatcherState is destroyed.
  std::thread(run_watcher, app, std::unique_ptr<FileEventSource>(std::move(*source)),
              knowledge.string(), skills.string(), app.state<WatcherState>().lifetime())
      .detach();
}

}  // namespace olvy_os::workspace
