/*
 * Runs the shell contract in memory: a mutex-guarded task queue stands in for the event loop, and
 * windows, events, pickers and opened targets are plain records. Window closes, destroys and
 * emitted events are posted to that queue, so their effects show only once run() or run_pending()
 * reaches them. Picker callbacks wait in one queue until a caller answers them, oldest first. The
 * mutex covers the queue, the exit code and the main thread id; the other state has no lock and
 * belongs to the main thread.
 */
#include "shell/shell.headless.hpp"

#include <algorithm>

namespace olvy_os::shell {

HeadlessShell::HeadlessShell() : main_thread_(std::this_thread::get_id()) {}

int HeadlessShell::run() {
  {
    std::lock_guard lock(mutex_);
    main_thread_ = std::this_thread::get_id();
  }
  // Ready is reported before any queued task runs, even one posted before run() was called.
  if (run_handler_) run_handler_(RunEvent::ready);
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // An exit code alone does not stop the loop. Queued tasks run first, including those they
      // post in turn, and the loop breaks only when the queue is empty.
      wake_.wait(lock, [this] { return !tasks_.empty() || exit_code_.has_value(); });
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, because a task may itself call post() or exit(), which lock
    // it.
    task();
  }
  if (run_handler_) run_handler_(RunEvent::exit);
  std::lock_guard lock(mutex_);
  // Holds a value here: the wait ends with an empty queue only when an exit code is set.
  return *exit_code_;
}

// Tasks posted by a running task also run and count: one task that posts another gives 2. An exit
// code does not stop this loop.
std::size_t HeadlessShell::run_pending() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    ++ran;
  }
}

void HeadlessShell::call(PageCall call) {
  if (!call_handler_) {
    call.answer(std::unexpected("No command handler is installed."));
    return;
  }
  call_handler_(std::move(call));
}

void HeadlessShell::on_emit(std::function<void(const EmittedEvent&)> listener) {
  emit_listener_ = std::move(listener);
}

std::vector<EmittedEvent> HeadlessShell::emitted() const {
  return emitted_;
}
std::vector<std::string> HeadlessShell::opened() const {
  return opened_;
}
std::size_t HeadlessShell::pending_picks() const {
  return picks_.size();
}

// A path becomes a one-element list and a cancel an empty list, so both answer functions share one
// queue; one_path turns the list back for single-path pickers.
bool HeadlessShell::answer_pick(PickResult result) {
  return answer_pick_files(many_pick(std::move(result)));
}

bool HeadlessShell::answer_pick_files(PickFilesResult result) {
  if (picks_.empty()) return false;
  auto done = std::move(picks_.front());
  // Removed before the callback runs, so a callback that opens another picker queues it cleanly
  // behind the rest.
  picks_.pop_front();
  done(std::move(result));
  return true;
}

void HeadlessShell::choose_menu_item(std::string_view id) {
  if (menu_handler_) menu_handler_(id);
}

void HeadlessShell::move_window(std::string_view label, int x, int y) {
  if (!windows_.contains(label)) return;
  emit_to(std::string(label), std::string(window_moved_event), {{"x", x}, {"y", y}});
}

void HeadlessShell::resize_window(std::string_view label, int width, int height) {
  if (!windows_.contains(label)) return;
  emit_to(std::string(label), std::string(window_resized_event),
          {{"width", width}, {"height", height}});
}

HeadlessWindow* HeadlessShell::headless_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool HeadlessShell::on_main_thread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == main_thread_;
}

void HeadlessShell::on_call(std::function<void(PageCall)> handler) {
  call_handler_ = std::move(handler);
}

void HeadlessShell::on_window_event(std::function<void(std::string_view, WindowEvent)> handler) {
  window_handler_ = std::move(handler);
}

void HeadlessShell::on_run_event(std::function<void(RunEvent)> handler) {
  run_handler_ = std::move(handler);
}

void HeadlessShell::register_facility(Facility facility) {
  facilities_.push_back(facility);
}
std::vector<Facility> HeadlessShell::facilities() const {
  return facilities_;
}

Window* HeadlessShell::window(std::string_view label) {
  return headless_window(label);
}

std::vector<std::string> HeadlessShell::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::expected<Window*, std::string> HeadlessShell::create_window(const WindowConfig& config) {
  if (config.label.empty()) return std::unexpected(std::string("A window needs a label."));
  if (windows_.contains(config.label)) {
    return std::unexpected("A window labelled '" + config.label + "' already exists.");
  }
  // Like a real window, closing and destroying finish after the current call returns.
  HeadlessWindowHooks hooks{
      [this](const std::string& label) { post([this, label] { finish_close(label); }); },
      [this](const std::string& label) { post([this, label] { finish_destroy(label, false); }); },
      [this](const std::string& label) {
        emit_to(label, std::string(close_requested_event), nlohmann::ordered_json::object());
      },
  };
  auto window = std::make_unique<HeadlessWindow>(config, std::move(hooks));
  auto* raw = window.get();
  windows_.emplace(config.label, std::move(window));
  return raw;
}

void HeadlessShell::finish_close(const std::string& label) {
  finish_destroy(label, true);
}

void HeadlessShell::finish_destroy(const std::string& label, bool close_requested) {
  // A close and a destroy can both be queued for one window; the second finds the label gone and
  // reports nothing.
  if (!windows_.contains(label)) return;
  if (close_requested && window_handler_) window_handler_(label, WindowEvent::close_requested);
  // Handlers run before the erase, so they can still look the window up by its label. A close
  // reports close_requested first, then destroyed; a direct destroy reports only the latter.
  if (window_handler_) window_handler_(label, WindowEvent::destroyed);
  windows_.erase(label);
  emit(std::string(window_destroyed_event), {{"label", label}});
}

void HeadlessShell::emit(std::string event, nlohmann::ordered_json payload) {
  post([this, e = EmittedEvent{std::nullopt, std::move(event), std::move(payload)}]() mutable {
    deliver(std::move(e));
  });
}

void HeadlessShell::emit_to(std::string label, std::string event, nlohmann::ordered_json payload) {
  post([this, e = EmittedEvent{std::move(label), std::move(event), std::move(payload)}]() mutable {
    deliver(std::move(e));
  });
}

// The listener runs before the event is recorded, so emitted() does not yet include it during that
// call.
void HeadlessShell::deliver(EmittedEvent event) {
  if (emit_listener_) emit_listener_(event);
  emitted_.push_back(std::move(event));
}

std::expected<void, std::string> HeadlessShell::set_menu(
    Menu menu, std::function<void(std::string_view)> on_item) {
  menu_ = std::move(menu);
  menu_handler_ = std::move(on_item);
  return {};
}

void HeadlessShell::pick_folder(std::function<void(PickResult)> done) {
  picks_.push_back(one_path(std::move(done)));
}

void HeadlessShell::pick_save_path(std::string default_name, std::function<void(PickResult)> done) {
  suggested_names_.push_back(std::move(default_name));
  picks_.push_back(one_path(std::move(done)));
}

void HeadlessShell::pick_open_files(OpenFilesRequest request,
                                    std::function<void(PickFilesResult)> done) {
  open_requests_.push_back(std::move(request));
  picks_.push_back(std::move(done));
}

std::expected<void, std::string> HeadlessShell::open(std::string_view target) {
  opened_.emplace_back(target);
  return {};
}

void HeadlessShell::restart() {
  ++restarts_;
}

void HeadlessShell::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins: exit(3) followed by exit(5) makes run() return 3.
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

}  // namespace olvy_os::shell
