#pragma once

#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "shell/shell.hpp"

namespace olvy_os::shell {

// What a headless window asks of its shell: to finish a close, to finish a
// destruction, and to tell the page that took the close request.
struct HeadlessWindowHooks {
  std::function<void(const std::string&)> close;
  std::function<void(const std::string&)> destroy;
  std::function<void(const std::string&)> close_taken;
};

// A window that exists only as state. Position and size are kept in logical
// pixels; the outer ones answer in device pixels, by `scale`.
class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(WindowConfig config, HeadlessWindowHooks hooks)
      : config_(std::move(config)), hooks_(std::move(hooks)) {
    title_ = config_.title;
    position = {config_.x.value_or(0), config_.y.value_or(0)};
    size = {config_.width, config_.height};
  }

  const std::string& label() const override { return config_.label; }
  void minimize() override { minimized = true; }
  void unminimize() override { minimized = false; }
  void set_focus() override { focused = true; }
  void maximize() override { maximized = true; }
  void unmaximize() override { maximized = false; }
  bool is_maximized() const override { return maximized; }
  bool is_minimized() const override { return minimized; }
  void set_fullscreen(bool on) override { fullscreen = on; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_zoom(double factor) override { zoom = factor; }
  double scale_factor() const override { return scale; }
  std::string title() const override { return title_; }
  void set_title(const std::string& title) override { title_ = title; }
  std::pair<int, int> outer_position() const override {
    return {device(position.first), device(position.second)};
  }
  std::pair<int, int> outer_size() const override {
    return {device(size.first), device(size.second)};
  }
  void close() override {
    if (close_taken_) {
      hooks_.close_taken(config_.label);
      return;
    }
    if (!close_requested) hooks_.close(config_.label);
    close_requested = true;
  }
  void destroy() override {
    if (!destroy_requested) hooks_.destroy(config_.label);
    destroy_requested = true;
  }
  void take_close_requests() override { close_taken_ = true; }

  // A new page replaces the one shown, as a reload or navigation would.
  void replace_page() { close_taken_ = false; }
  bool takes_close_requests() const { return close_taken_; }

  const WindowConfig& config() const { return config_; }

  bool minimized = false;
  bool focused = false;
  bool maximized = false;
  bool fullscreen = false;
  bool close_requested = false;
  bool destroy_requested = false;
  double zoom = 1.0;
  double scale = 1.0;
  std::pair<int, int> position;
  std::pair<int, int> size;

 private:
  int device(int logical) const { return static_cast<int>(std::lround(logical * scale)); }

  WindowConfig config_;
  HeadlessWindowHooks hooks_;
  std::string title_;
  bool close_taken_ = false;
};

// An event as a page would have received it.
struct EmittedEvent {
  std::optional<std::string> target;  // empty: every window
  std::string event;
  nlohmann::ordered_json payload;
};

// The shell without a display. The thread that calls run() (or, before that,
// the one that made the shell) is the main thread.
class HeadlessShell final : public Shell {
 public:
  HeadlessShell();

  // Runs the tasks posted so far without waiting for more; for tests that
  // drive the loop themselves. Returns how many ran.
  std::size_t run_pending();

  // Delivers a page call as the bridge would, on the main thread.
  void call(PageCall call);

  // Scripting and records for tests and tools.
  void on_emit(std::function<void(const EmittedEvent&)> listener);
  std::vector<EmittedEvent> emitted() const;
  std::vector<std::string> opened() const;
  std::size_t pending_picks() const;
  // Answers the oldest open file picker.
  bool answer_pick(PickResult result);
  bool answer_pick_files(PickFilesResult result);
  // What each open chooser was asked for, in the order they opened.
  std::vector<OpenFilesRequest> open_requests() const { return open_requests_; }
  // The file name each save picker suggested, in the order they opened.
  std::vector<std::string> suggested_names() const { return suggested_names_; }
  // Picks a menu item as the user would.
  void choose_menu_item(std::string_view id);
  // Moves or resizes a window as the user would; its page hears of it.
  void move_window(std::string_view label, int x, int y);
  void resize_window(std::string_view label, int width, int height);
  const std::optional<Menu>& menu() const { return menu_; }
  int restarts() const { return restarts_; }
  HeadlessWindow* headless_window(std::string_view label);

  // Shell
  void post(std::function<void()> task) override;
  bool on_main_thread() const override;
  void on_call(std::function<void(PageCall)> handler) override;
  void on_window_event(std::function<void(std::string_view, WindowEvent)> handler) override;
  void on_run_event(std::function<void(RunEvent)> handler) override;
  void serve_pages(AssetSource source) override { pages_ = std::move(source); }
  // The page the window would get for `path`, as the set source answers it.
  std::optional<AssetResponse> page(std::string_view path) const {
    return pages_ ? pages_(path) : std::nullopt;
  }
  void register_facility(Facility facility) override;
  std::vector<Facility> facilities() const override;
  Window* window(std::string_view label) override;
  std::vector<std::string> window_labels() const override;
  std::expected<Window*, std::string> create_window(const WindowConfig& config) override;
  void emit(std::string event, nlohmann::ordered_json payload) override;
  void emit_to(std::string label, std::string event, nlohmann::ordered_json payload) override;
  std::expected<void, std::string> set_menu(Menu menu,
                                            std::function<void(std::string_view)> on_item) override;
  void pick_folder(std::function<void(PickResult)> done) override;
  void pick_save_path(std::string default_name, std::function<void(PickResult)> done) override;
  void pick_open_files(OpenFilesRequest request,
                       std::function<void(PickFilesResult)> done) override;
  std::expected<void, std::string> open(std::string_view target) override;
  void restart() override;
  // Runs posted tasks until exit() is called; returns the exit code.
  int run() override;
  void exit(int code) override;

 private:
  void deliver(EmittedEvent event);
  void finish_close(const std::string& label);
  void finish_destroy(const std::string& label, bool close_requested);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::thread::id main_thread_;
  std::optional<int> exit_code_;

  // Main-thread state.
  std::function<void(PageCall)> call_handler_;
  std::function<void(std::string_view, WindowEvent)> window_handler_;
  std::function<void(RunEvent)> run_handler_;
  std::function<void(const EmittedEvent&)> emit_listener_;
  std::function<void(std::string_view)> menu_handler_;
  std::vector<Facility> facilities_;
  std::map<std::string, std::unique_ptr<HeadlessWindow>, std::less<>> windows_;
  std::vector<EmittedEvent> emitted_;
  std::vector<std::string> opened_;
  std::deque<std::function<void(PickFilesResult)>> picks_;
  std::vector<std::string> suggested_names_;
  std::vector<OpenFilesRequest> open_requests_;
  std::optional<Menu> menu_;
  AssetSource pages_;
  int restarts_ = 0;
};

}  // namespace olvy_os::shell
