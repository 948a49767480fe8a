#pragma once

// The GtkShell's state, shared by its *.gtk.cpp files.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/gtk_handles.gtk.hpp"
#include "shell/gtk_window.gtk.hpp"
#include "shell/shell.gtk.hpp"

namespace olvy_os::shell {

struct GtkShell::Impl {
  GtkShellOptions options;

  // Posted tasks, drained by one idle source on the main loop.
  mutable std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  guint drain_source = 0;
  std::thread::id main_thread;
  std::optional<int> exit_code;
  bool restart = false;

  // Main-thread state.
  gtk::Ref<WebKitWebContext> context;
  std::function<void(PageCall)> call_handler;
  std::function<void(std::string_view, WindowEvent)> window_handler;
  std::function<void(RunEvent)> run_handler;
  std::vector<Facility> facilities;
  std::map<std::string, std::unique_ptr<gtk::GtkWebWindow>, std::less<>> windows;
  std::optional<Menu> menu;
  std::function<void(std::string_view)> menu_handler;
  std::map<std::string, window_state::Geometry, std::less<>> saved_geometry;
  // The deaths of each window's page, by label.
  std::map<std::string, PageCrashCounter, std::less<>> page_deaths;
  bool keep_window_state = false;

  // With automation, choosers wait for the test control instead of showing;
  // an answer that comes first waits for the next chooser.
  std::deque<std::function<void(PickFilesResult)>> waiting_picks;
  std::deque<PickFilesResult> early_pick_answers;

  int control_fd = -1;
  guint control_source = 0;
  std::string control_buffer;

  ~Impl();

  // gtk_web.gtk.cpp: the web context with the app's scheme and, for tests, automation.
  void make_web_context();
  // gtk_web.gtk.cpp: reads test commands from the control FIFO.
  std::expected<void, std::string> open_test_control(const std::filesystem::path& fifo);
  void run_test_command(std::string_view line);
  // gtk_web.gtk.cpp: the native choosers as the test control answers them.
  void take_pick(std::function<void(PickFilesResult)> done);
  void answer_pick(PickFilesResult answer);

  // Queues `task` for the main loop. Safe from any thread.
  void defer(std::function<void()> task);
  void run_tasks();
  gtk::GtkWebWindow* find(std::string_view label);
  // A call from a page; `reply` answers it when the call came with one.
  void page_message(const std::string& label, std::string text, gtk::PageReply reply);
  void deliver_answer(const std::string& label, std::uint64_t generation, const nlohmann::json& id,
                      const std::expected<nlohmann::ordered_json, std::string>& result,
                      const gtk::PageReply& reply);
  void deliver_event(const std::optional<std::string>& target, const std::string& message);
  void attach_menu(gtk::GtkWebWindow& window);
  void standard_action(const std::string& label, std::string_view role);
  void window_closing(const std::string& label);
  void window_destroyed(const std::string& label);
  // The page of window `label` died: logged, reported, and loaded again or offered.
  void page_lost(const std::string& label, PageEnd end);
  void save_window_state();
  void quit(int code);
};

}  // namespace olvy_os::shell
