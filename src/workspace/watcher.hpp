#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/app.hpp"

// The watcher over the knowledge and skills folders: it reports the user's own
// edits of the mirrored Markdown files, without the echoes of the host's own
// writes, once each path has been quiet for half a second.
namespace olvy_os::workspace {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr auto echo_window = std::chrono::seconds(3);
inline constexpr auto quiet_time = std::chrono::milliseconds(500);
inline constexpr auto poll_interval = std::chrono::milliseconds(100);

// One file-system event: "created", "modified" or "removed" and the paths it names.
struct FileEvent {
  std::string action;
  std::vector<std::string> paths;
};

// Where the watcher's events come from. Only the watcher thread calls it.
class FileEventSource {
 public:
  virtual ~FileEventSource() = default;
  // Watches `folder` and every folder below it.
  virtual std::expected<void, std::string> watch(const std::filesystem::path& folder) = 0;
  // Every event waiting now, oldest first; never waits.
  virtual std::vector<FileEvent> take() = 0;
};

// The kernel's inotify, made recursive: a folder made later is watched at once
// and what was made in it before that is reported as created; a renamed
// folder reports under its new name afterwards.
class InotifyEventSource final : public FileEventSource {
 public:
  static std::expected<std::unique_ptr<InotifyEventSource>, std::string> create();
  ~InotifyEventSource() override;
  InotifyEventSource(const InotifyEventSource&) = delete;
  InotifyEventSource& operator=(const InotifyEventSource&) = delete;

  std::expected<void, std::string> watch(const std::filesystem::path& folder) override;
  std::vector<FileEvent> take() override;

 private:
  explicit InotifyEventSource(int fd) : fd_(fd) {}
  // Watches `folder` and its sub-folders (links not followed); with
  // `report`, everything found below it goes into `out` as created.
  void watch_tree(const std::string& folder, std::vector<FileEvent>* report);
  // Stops watching `folder` and everything below it.
  void forget_tree(const std::string& folder);

  int fd_;
  std::unordered_map<int, std::string> folders_;  // watch descriptor -> folder text
};

// The host's own writes (a path's text -> when it was last written or deleted
// by the host) and the pause switch of bulk writes. One per host, reached
// through App::state. Each has a lock of its own and neither is held while
// another lock is taken; a caller that holds the knowledge-entry index takes it
// before the cooldowns.
class WatcherState {
 public:
  WatcherState();
  ~WatcherState();
  WatcherState(const WatcherState&) = delete;
  WatcherState& operator=(const WatcherState&) = delete;

  void register_write_cooldown(const std::string& path, SteadyTime now);
  // True when the host wrote `path` less than 3 s before `now`; an older entry goes.
  bool is_echo(const std::string& path, SteadyTime now);

  void set_paused(bool paused);
  bool paused() const;

  // Shared with the watcher thread, which outlives nothing it needs: the
  // thread ends at its next pass once the host has ended it.
  struct Lifetime {
    std::mutex mutex;
    bool ended = false;
  };
  std::shared_ptr<Lifetime> lifetime() const { return lifetime_; }

  // Ends the watcher thread's use of the host: returns once a pass in
  // progress has finished, and no later pass touches the host. The host calls
  // it before any of its state is torn down. Any thread; idempotent.
  void end();

 private:
  std::mutex cooldowns_mutex_;
  std::map<std::string, SteadyTime> cooldowns_;
  mutable std::mutex paused_mutex_;
  bool paused_ = false;
  std::shared_ptr<Lifetime> lifetime_;
};

// Records a host write of `path` now, on the host's clock. Any thread.
void register_write_cooldown(const command::App& app, const std::string& path);
bool is_echo(const command::App& app, const std::string& path);

// SHA-256 of the text's bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view text);

struct WatcherEvent {
  std::string name;  // "ke_file_changed" or "skill_file_changed"
  nlohmann::ordered_json payload;
};

// The watcher's loop without its thread: each `step` is one pass at `now`.
class WatcherCore {
 public:
  WatcherCore(std::string knowledge, std::string skills, WatcherState& state)
      : knowledge_(std::move(knowledge)), skills_(std::move(skills)), state_(state) {}

  std::vector<WatcherEvent> step(FileEventSource& source, SteadyTime now);

 private:
  void note(const std::string& action, const std::string& path, SteadyTime now);

  std::string knowledge_;
  std::string skills_;
  WatcherState& state_;
  std::map<std::string, std::pair<std::string, SteadyTime>> pending_changes_;
  std::unordered_map<std::string, std::string> content_hashes_;
};

// Watches both folders and starts the watcher thread, which emits to every
// window until the host of `app` goes away; the thread is not waited for.
void start_file_watcher(const command::App& app, const std::filesystem::path& knowledge,
                        const std::filesystem::path& skills);

}  // namespace olvy_os::workspace
