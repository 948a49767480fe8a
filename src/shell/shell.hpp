#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/window.hpp"
#include "shell/assets.hpp"
#include "shell/menu.hpp"

// The desktop shell the host runs in: windows by label, events to pages, the
// application menu, dialogs, the system opener and process restart. Two
// implementations: the real window shell and a headless one whose effects are
// records that tests read and script.
namespace olvy_os::shell {

// The shell facilities, registered at start-up in this order.
enum class Facility {
  logging,
  single_instance,
  opener,
  dialogs,
  file_system,
  updater,
  process,
  window_state,
};

std::string_view facility_name(Facility facility);

// The one colour type, 8 bits per channel.
using Rgba = context::Rgba;

// How a window is made: the one window description.
using WindowConfig = context::WindowConfig;

// One window, addressed by label. Methods run on the main thread only.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual bool is_fullscreen() const = 0;
  // Sets the page zoom factor (1.0 is 100%).
  virtual void set_zoom(double factor) = 0;
  // Device pixels per logical pixel of the screen the window is on (2.0 on a
  // dense display).
  virtual double scale_factor() const = 0;
  virtual std::string title() const = 0;
  virtual void set_title(const std::string& title) = 0;
  // The window with its frame, in device pixels.
  virtual std::pair<int, int> outer_position() const = 0;
  virtual std::pair<int, int> outer_size() const = 0;
  // Asks the window to close, as its own close control does; window and run
  // events follow as the shell sends them. While the page shown takes close
  // requests, it is sent close_requested_event instead and the window stays.
  virtual void close() = 0;
  // Destroys the window at once, without asking its page.
  virtual void destroy() = 0;
  // The page now shown takes the window's close requests; a page that
  // replaces it does not.
  virtual void take_close_requests() = 0;
};

// Sent to a page that takes its window's close requests (payload {}).
inline constexpr std::string_view close_requested_event = "shell:close-requested";
// Sent to every page when a window is destroyed (payload {"label"}).
inline constexpr std::string_view window_destroyed_event = "shell:destroyed";

// Events the shell sends a window's own page when that window moves (payload
// {"x", "y"}) or is resized ({"width", "height"}), so a page can follow the
// screen it is on.
inline constexpr std::string_view window_moved_event = "shell:moved";
inline constexpr std::string_view window_resized_event = "shell:resized";

// Events the shell reports about windows and the run of the event loop.
// `page_lost`: the window's page died (its web process ended); the window
// stays, and the shell loads the page again or offers to.
enum class WindowEvent { close_requested, destroyed, focused, page_lost };
enum class RunEvent { ready, exit_requested, exit };

// A call of a named command from a page, as the bridge delivers it. `answer`
// must be called exactly once, on the main thread.
struct PageCall {
  std::string name;
  nlohmann::json args;
  std::string window_label;
  std::string origin;
  std::function<void(std::expected<nlohmann::ordered_json, std::string>)> answer;
};

// The answer of a file picker: a local path, nothing when the user cancelled,
// or the picker's own sentence for a choice that is not a local path.
using PickResult = std::expected<std::optional<std::filesystem::path>, std::string>;

// The answer of the open chooser: the chosen files (one unless several were
// allowed), none when the user cancelled, or the chooser's own sentence.
using PickFilesResult = std::expected<std::vector<std::filesystem::path>, std::string>;

// A choice of file types in the open chooser: its caption, and the extensions
// it shows, without dots.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenFilesRequest {
  bool multiple = false;
  std::vector<FileFilter> filters;
  // The chooser's caption; empty for the host's own.
  std::string title;
};

// The answer of a one-path picker from a chooser's list of paths: more than
// one is refused.
inline PickResult single_pick(PickFilesResult answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (answer->empty()) return std::optional<std::filesystem::path>();
  if (answer->size() > 1) return std::unexpected(std::string("Only one path can be chosen here."));
  return std::optional<std::filesystem::path>(std::move(answer->front()));
}

// A one-path picker's callback, taking a chooser's list of paths.
inline std::function<void(PickFilesResult)> one_path(std::function<void(PickResult)> done) {
  return [done = std::move(done)](PickFilesResult answer) { done(single_pick(std::move(answer))); };
}

inline PickFilesResult many_pick(PickResult answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  std::vector<std::filesystem::path> paths;
  if (*answer) paths.push_back(std::move(**answer));
  return paths;
}

class Shell {
 public:
  virtual ~Shell() = default;

  // Runs `task` on the main thread. Safe from any thread; tasks run in order.
  virtual void post(std::function<void()> task) = 0;

  // True on the thread that runs the event loop.
  virtual bool on_main_thread() const = 0;

  // Handlers installed once at start-up, all called on the main thread.
  virtual void on_call(std::function<void(PageCall)> handler) = 0;
  virtual void on_window_event(
      std::function<void(std::string_view label, WindowEvent)> handler) = 0;
  virtual void on_run_event(std::function<void(RunEvent)> handler) = 0;

  // Where the app's own pages come from; set once the application context is
  // built, before any window is made. Main thread only.
  virtual void serve_pages(AssetSource source) = 0;

  // Records a facility as registered; the order of calls is the order kept.
  virtual void register_facility(Facility facility) = 0;
  virtual std::vector<Facility> facilities() const = 0;

  // Windows by label. Main thread only; the pointer is valid until the window
  // is destroyed or the next shell call, whichever comes first.
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual std::expected<Window*, std::string> create_window(const WindowConfig& config) = 0;

  // Payloads and answers keep their keys in the order they were written:
  // typed records in declared order, generic JSON sorted.
  // Sends an event to every window's page (emit) or to one (emit_to). Safe
  // from any thread: delivery happens on the main thread.
  virtual void emit(std::string event, nlohmann::ordered_json payload) = 0;
  virtual void emit_to(std::string label, std::string event, nlohmann::ordered_json payload) = 0;

  // Installs the application menu; `on_item` runs on the main thread with the
  // item's id when the user picks it.
  virtual std::expected<void, std::string> set_menu(
      Menu menu, std::function<void(std::string_view)> on_item) = 0;

  // Native file pickers. The callback runs once on the main thread.
  virtual void pick_folder(std::function<void(PickResult)> done) = 0;
  virtual void pick_save_path(std::string default_name, std::function<void(PickResult)> done) = 0;
  virtual void pick_open_files(OpenFilesRequest request,
                               std::function<void(PickFilesResult)> done) = 0;

  // Opens an address or path with the system's handler.
  virtual std::expected<void, std::string> open(std::string_view target) = 0;

  // Restarts the process.
  virtual void restart() = 0;

  // Runs the event loop on the calling thread, which becomes the main
  // thread, until exit(); returns the exit code.
  virtual int run() = 0;

  // Ends the event loop; the exit run event is delivered first. Safe from any thread.
  virtual void exit(int code) = 0;
};

}  // namespace olvy_os::shell
