/*
 * Runs the windows, menus and file choosers on the GTK main loop and joins the web pages to the
 * host's handlers. A page's call is parsed, given an answer function and passed to the call
 * handler; the answer returns to the page that asked if it is still there. Work from other threads
 * enters through one queue that an idle source drains on the loop, since the window map is used
 * without a lock; the mutex covers the queue, exit code, restart flag and main thread id. Install
 * handlers and facilities first, then create windows, then run.
 */
#include "shell/shell.gtk.hpp"

#include <fmt/format.h>

#include "context/identity.hpp"
#include "log/log.hpp"
#include "shell/bridge.hpp"
#include "shell/gtk_menu.gtk.hpp"
#include "shell/gtk_shell_impl.gtk.hpp"
#include "shell/opener.hpp"
#include "shell/painting.hpp"

namespace olvy_os::shell {
namespace {

constexpr std::string_view log_target = "olvy_os::shell::gtk";

// Returning G_SOURCE_REMOVE makes the source one-shot; run_tasks has forgotten its id by then, so
// a later defer installs a new one.
gboolean drain_tasks(gpointer data) {
  static_cast<GtkShell::Impl*>(data)->run_tasks();
  return G_SOURCE_REMOVE;
}

std::vector<window_state::Area> monitor_areas() {
  std::vector<window_state::Area> areas;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return areas;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle rect;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &rect);
    areas.push_back({rect.x, rect.y, rect.width, rect.height});
  }
  return areas;
}

// A file chooser waiting for the user, freed once it has answered.
struct Pick {
  GtkShell::Impl* shell;
  gtk::Ref<GtkFileChooserNative> dialog;
  std::function<void(PickFilesResult)> done;
};

// GTK hands over both the list and its strings, so both are freed here once the paths are copied.
PickFilesResult chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* each = names; each != nullptr; each = each->next) {
    paths.emplace_back(static_cast<const char*>(each->data));
  }
  g_slist_free_full(names, g_free);
  // Only local files have file names; a choice of none of them is no local path.
  if (paths.empty())
    return std::unexpected(std::string("The chosen location is not a local path."));
  return paths;
}

// Cancelling is a success with an empty list, while accepting without a local file is an error, so
// the receiver can tell them apart.
void on_pick_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pick = static_cast<Pick*>(data);
  PickFilesResult result{std::vector<std::filesystem::path>()};
  if (response == GTK_RESPONSE_ACCEPT) result = chosen_paths(GTK_FILE_CHOOSER(dialog));
  // From here `pick` only waits to be deleted, so a further response must not reach it. `done` is
  // then moved to a local, so the call below does not depend on how long `pick` lives.
  g_signal_handlers_disconnect_by_data(dialog, pick);
  auto done = std::move(pick->done);
  // The dialog is still emitting this signal; it is let go on the next turn of the loop.
  pick->shell->defer([pick] { delete pick; });
  if (done) done(std::move(result));
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& each : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, each.name.c_str());
    for (const auto& extension : each.extensions) {
      // The patterns match case-sensitively: "report.PDF" is a PDF too.
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
      // For "pdf" this adds "*.PDF" next to "*.pdf"; "001" has no other upper form and gets a
      // single pattern.
      std::string upper = extension;
      for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      if (upper != extension) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
    }
    // The chooser takes the floating reference.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct PickerOptions {
  GtkFileChooserAction action;
  std::string title;
  const char* accept;
  std::string default_name;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

// Returns as soon as the dialog is shown; the answer comes through the response signal. Without a
// main window the dialog has no parent.
void show_picker(GtkShell::Impl& impl, PickerOptions options,
                 std::function<void(PickFilesResult)> done) {
  auto* main = impl.find(context::main_window_label);
  GtkWindow* parent = main != nullptr ? main->gtk_window() : nullptr;
  // Nothing here keeps `pick` after this function: the signal handler gets it as its data and sees
  // to its deletion.
  auto* pick =
      new Pick{&impl,
               gtk::adopt(gtk_file_chooser_native_new(options.title.c_str(), parent, options.action,
                                                      options.accept, "_Cancel")),
               std::move(done)};
  auto* chooser = GTK_FILE_CHOOSER(pick->dialog.get());
  if (options.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.default_name.empty())
      gtk_file_chooser_set_current_name(chooser, options.default_name.c_str());
  }
  if (options.action == GTK_FILE_CHOOSER_ACTION_OPEN) {
    gtk_file_chooser_set_select_multiple(chooser, options.multiple ? TRUE : FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pick->dialog.get()), TRUE);
  g_signal_connect(pick->dialog.get(), "response", G_CALLBACK(on_pick_response), pick);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(pick->dialog.get()));
}

}  // namespace

// The idle source holds this object as its data, so it has to go before the object does; tasks
// still queued are dropped without running.
GtkShell::Impl::~Impl() {
  if (drain_source != 0) g_source_remove(drain_source);
  if (control_source != 0) g_source_remove(control_source);
  if (control_fd >= 0) ::close(control_fd);
}

// May be called from another thread. One source serves all queued tasks, and holding the lock
// while it is added keeps run_tasks, which needs the same lock, from clearing `drain_source`
// before the new id is stored.
void GtkShell::Impl::defer(std::function<void()> task) {
  std::lock_guard lock(mutex);
  tasks.push_back(std::move(task));
  // Default priority, so answers and events are not held back behind redraws.
  if (drain_source == 0)
    drain_source = g_idle_add_full(G_PRIORITY_DEFAULT, drain_tasks, this, nullptr);
}

void GtkShell::Impl::run_tasks() {
  std::deque<std::function<void()>> batch;
  {
    // The queue is taken whole and run without the lock, so a task may call defer itself; what it
    // adds waits for the next turn instead of prolonging this one.
    std::lock_guard lock(mutex);
    batch.swap(tasks);
    drain_source = 0;
  }
  for (auto& task : batch) task();
}

// The map has no lock, so this belongs on the main thread. Code that runs later should look the
// label up again instead of keeping the pointer, as the window may be gone.
gtk::GtkWebWindow* GtkShell::Impl::find(std::string_view label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

void GtkShell::Impl::page_message(const std::string& label, std::string text,
                                  gtk::PageReply reply) {
  auto* window = find(label);
  if (window == nullptr) return;
  auto request = bridge::parse_request(text);
  if (!request) {
    log::warn(log_target, "A page call was refused: " + request.error().sentence);
    auto answer =
        bridge::answer_message(request.error().id, std::unexpected(request.error().sentence));
    // A reply always settles its call; a delivered answer needs an id to find it.
    if (reply) {
      window->reply(reply, answer);
    } else if (!request.error().id.is_null()) {
      window->deliver(answer);
    }
    return;
  }
  // Label and origin are taken from the host's window, not from the text the page sent.
  PageCall call;
  call.name = std::move(request->cmd);
  call.args = std::move(request->args);
  call.window_label = label;
  call.origin = window->origin();
  // The answer may be given long after this call, so it holds the label and page generation, not
  // the window. It needs the main thread, as deliver_answer looks in the window map.
  call.answer = [this, label, generation = window->page_generation(), id = std::move(request->id),
                 reply =
                     std::move(reply)](std::expected<nlohmann::ordered_json, std::string> result) {
    deliver_answer(label, generation, id, result, reply);
  };
  if (!call_handler) {
    call.answer(std::unexpected(std::string("No command handler is installed.")));
    return;
  }
  call_handler(std::move(call));
}

void GtkShell::Impl::deliver_answer(
    const std::string& label, std::uint64_t generation, const nlohmann::json& id,
    const std::expected<nlohmann::ordered_json, std::string>& result, const gtk::PageReply& reply) {
  auto* window = find(label);
  // A page that has been replaced since the call gets nothing.
  if (window == nullptr || window->page_generation() != generation) return;
  // The two ways match those of the call: one that came with a reply object is settled through it,
  // the other gets a message that carries its id.
  if (reply) {
    window->reply(reply, bridge::answer_message(id, result));
  } else {
    window->deliver(bridge::answer_message(id, result));
  }
}

// No target means every window; a label with no window sends nothing and reports nothing.
void GtkShell::Impl::deliver_event(const std::optional<std::string>& target,
                                   const std::string& message) {
  for (auto& [label, window] : windows) {
    if (!target || label == *target) window->deliver(message);
  }
}

// Needs `menu` to be set. The item handler is read at the click, so a replaced one takes effect;
// the label is kept so that a standard item acts on its own window.
void GtkShell::Impl::attach_menu(gtk::GtkWebWindow& window) {
  auto actions = std::make_shared<gtk::MenuActions>();
  actions->on_item = [this](std::string_view id) {
    if (menu_handler) menu_handler(id);
  };
  actions->on_standard = [this, label = window.label()](std::string_view role) {
    standard_action(label, role);
  };
  window.set_menu_bar(gtk::build_menu_bar(*menu, window.accelerators(), std::move(actions)));
}

void GtkShell::Impl::standard_action(const std::string& label, std::string_view role) {
  static constexpr std::pair<std::string_view, const char*> editing[] = {
      {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
      {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
      {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select_all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  auto* window = find(label);
  if (role == "quit") {
    if (run_handler) run_handler(RunEvent::exit_requested);
    quit(0);
  } else if (role == "close_window") {
    if (window != nullptr) window->close();
  } else if (role == "minimize") {
    if (window != nullptr) window->minimize();
  } else if (role == "bring_all_to_front") {
    for (auto& [_, each] : windows) each->present();
  } else {
    for (auto [name, command] : editing) {
      if (role == name && window != nullptr) window->run_editing_command(command);
    }
  }
}

void GtkShell::Impl::window_closing(const std::string& label) {
  // The geometry has to be read now, while the window is still in the map. A width of 0 is not
  // saved, and a failed save is logged without holding up the close.
  if (keep_window_state) {
    if (auto* window = find(label); window != nullptr && window->geometry().width > 0) {
      if (auto saved = window_state::save(options.window_state_file, {{label, window->geometry()}});
          !saved) {
        log::warn(log_target, saved.error());
      }
    }
  }
  if (window_handler) window_handler(label, WindowEvent::close_requested);
}

// The window leaves the map before anyone is told: a handler that looks the label up finds
// nothing, and the event goes to the remaining windows only.
void GtkShell::Impl::window_destroyed(const std::string& label) {
  auto it = windows.find(label);
  if (it == windows.end()) return;
  page_deaths.erase(label);
  // The window is inside its own destroy signal: it is freed on the next turn of the loop.
  std::shared_ptr<gtk::GtkWebWindow> gone(std::move(it->second));
  windows.erase(it);
  // std::function needs a copyable callable, hence the shared_ptr; the empty task exists only to
  // hold the window until the queue is drained.
  defer([gone] {});
  if (window_handler) window_handler(label, WindowEvent::destroyed);
  deliver_event(std::nullopt, bridge::event_message(window_destroyed_event, {{"label", label}}));
  // With the last window gone the run ends; a code set earlier by exit stays, as quit(0) does not
  // replace it.
  if (windows.empty()) {
    if (run_handler) run_handler(RunEvent::exit_requested);
    quit(0);
  }
}

void GtkShell::Impl::page_lost(const std::string& label, PageEnd end) {
  log::warn(log_target, page_lost_line(label, end));
  if (window_handler) window_handler(label, WindowEvent::page_lost);
  auto* window = find(label);
  if (window == nullptr) return;
  // The first death creates the counter. Deaths at 0, 20 and 40 s load the start page twice and
  // then show the stopped message.
  auto& deaths = page_deaths.try_emplace(label).first->second;
  if (deaths.reload_after_death()) {
    window->load_start_page();
    return;
  }
  log::warn(log_target,
            fmt::format("Window '{}' is not loaded again: its page died {} times within {} s. It "
                        "offers a Reload button.",
                        label, PageCrashCounter::limit, PageCrashCounter::span.count()));
  // The button may be pressed much later, so the window is looked up again. Erasing the counter
  // gives the page a full new allowance before it is stopped again.
  window->show_stopped(page_stopped_message(end), [this, label] {
    log::info(log_target, fmt::format("Window '{}': the user reloads its page.", label));
    page_deaths.erase(label);
    if (auto* again = find(label)) again->load_start_page();
  });
}

void GtkShell::Impl::save_window_state() {
  if (!keep_window_state) return;
  std::map<std::string, window_state::Geometry, std::less<>> all;
  for (auto& [label, window] : windows) {
    if (window->geometry().width > 0) all.emplace(label, window->geometry());
  }
  if (all.empty()) return;
  if (auto saved = window_state::save(options.window_state_file, all); !saved)
    log::warn(log_target, saved.error());
}

// The first code wins: after exit(3), a closing last window calls quit(0) and 3 remains. Before
// the loop runs there is nothing to stop; run then finds the code set and skips the loop.
void GtkShell::Impl::quit(int code) {
  {
    std::lock_guard lock(mutex);
    if (!exit_code) exit_code = code;
  }
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkShell::serve_pages(AssetSource source) {
  impl_->options.assets = std::move(source);
}

std::expected<std::unique_ptr<GtkShell>, std::string> GtkShell::create(GtkShellOptions options) {
  if (options.test_control && !options.automation) {
    return std::unexpected(std::string("The test control is only available with automation."));
  }
  // Before WebKit starts: its web processes take the painting choice with the environment.
  if (apply_painting_choice() == Painting::cpu) {
    log::info(log_target, "The GL renderer runs in software: pages are painted on the CPU.");
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string(
        "Could not open the display; set DISPLAY, or start a virtual display such as Xvfb."));
  }
  // The interface is dark; so are the menus and dialogs around it.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  impl->main_thread = std::this_thread::get_id();
  // Filled in before a facility is registered, as registering window state loads from this path.
  if (impl->options.window_state_file.empty())
    impl->options.window_state_file = window_state::default_file();
  impl->make_web_context();
  if (impl->options.test_control) {
    if (auto opened = impl->open_test_control(*impl->options.test_control); !opened) {
      return std::unexpected(opened.error());
    }
  }
  return std::unique_ptr<GtkShell>(new GtkShell(std::move(impl)));
}

GtkShell::GtkShell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GtkShell::~GtkShell() {
  // The windows' hooks hold a raw pointer to Impl, so the windows go while the rest of it is still
  // whole.
  impl_->windows.clear();
}

bool GtkShell::restart_requested() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->restart;
}

void GtkShell::post(std::function<void()> task) {
  impl_->defer(std::move(task));
}

bool GtkShell::on_main_thread() const {
  std::lock_guard lock(impl_->mutex);
  return std::this_thread::get_id() == impl_->main_thread;
}

void GtkShell::on_call(std::function<void(PageCall)> handler) {
  impl_->call_handler = std::move(handler);
}

void GtkShell::on_window_event(std::function<void(std::string_view, WindowEvent)> handler) {
  impl_->window_handler = std::move(handler);
}

void GtkShell::on_run_event(std::function<void(RunEvent)> handler) {
  impl_->run_handler = std::move(handler);
}

void GtkShell::register_facility(Facility facility) {
  impl_->facilities.push_back(facility);
  // Register window state before creating windows: the saved geometry is loaded here and
  // create_window takes its placement from it. Without this facility nothing is saved either.
  if (facility == Facility::window_state) {
    impl_->keep_window_state = true;
    impl_->saved_geometry = window_state::load(impl_->options.window_state_file);
  }
}

std::vector<Facility> GtkShell::facilities() const {
  return impl_->facilities;
}

Window* GtkShell::window(std::string_view label) {
  return impl_->find(label);
}

std::vector<std::string> GtkShell::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, _] : impl_->windows) labels.push_back(label);
  return labels;
}

std::expected<Window*, std::string> GtkShell::create_window(const WindowConfig& config) {
  if (config.label.empty()) return std::unexpected(std::string("A window needs a label."));
  if (impl_->windows.contains(config.label)) {
    return std::unexpected("A window labelled '" + config.label + "' already exists.");
  }
  std::optional<window_state::Placement> placement;
  if (auto saved = impl_->saved_geometry.find(config.label); saved != impl_->saved_geometry.end()) {
    placement = window_state::place(saved->second, config, monitor_areas());
  }
  Impl* impl = impl_.get();
  // The hooks are given by position, so their order has to follow the fields of WindowHooks. They
  // capture the raw `impl`, which has to outlive the windows.
  gtk::WindowHooks hooks{
      [impl](const std::string& label, std::string text, gtk::PageReply reply) {
        impl->page_message(label, std::move(text), std::move(reply));
      },
      [](std::string uri) {
        if (auto opened = opener::open(uri); !opened) log::warn(log_target, opened.error());
      },
      [impl](const std::string& label) { impl->window_closing(label); },
      [impl](const std::string& label) { impl->window_destroyed(label); },
      [impl](const std::string& label, int x, int y) {
        impl->deliver_event(label, bridge::event_message(window_moved_event, {{"x", x}, {"y", y}}));
      },
      [impl](const std::string& label, int width, int height) {
        impl->deliver_event(label, bridge::event_message(window_resized_event,
                                                         {{"width", width}, {"height", height}}));
      },
      [impl](const std::string& label, PageEnd end) { impl->page_lost(label, end); },
  };
  auto window =
      std::make_unique<gtk::GtkWebWindow>(config, impl_->context.get(), impl_->options.automation,
                                          impl_->options.cloud_url, placement, std::move(hooks));
  if (impl_->menu) impl_->attach_menu(*window);
  auto* raw = window.get();
  impl_->windows.emplace(config.label, std::move(window));
  return raw;
}

// The message text is built on the calling thread and only delivery is queued, so the payload is
// fixed at the time of the call.
void GtkShell::emit(std::string event, nlohmann::ordered_json payload) {
  post([impl = impl_.get(), message = bridge::event_message(event, payload)] {
    impl->deliver_event(std::nullopt, message);
  });
}

void GtkShell::emit_to(std::string label, std::string event, nlohmann::ordered_json payload) {
  post([impl = impl_.get(), label = std::move(label),
        message = bridge::event_message(event, payload)] { impl->deliver_event(label, message); });
}

std::expected<void, std::string> GtkShell::set_menu(Menu menu,
                                                    std::function<void(std::string_view)> on_item) {
  impl_->menu = std::move(menu);
  impl_->menu_handler = std::move(on_item);
  for (auto& [_, window] : impl_->windows) impl_->attach_menu(*window);
  return {};
}

void GtkShell::pick_folder(std::function<void(PickResult)> done) {
  if (impl_->options.automation) return impl_->take_pick(one_path(std::move(done)));
  show_picker(*impl_,
              {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Choose a folder", "_Choose", {}, false, {}},
              one_path(std::move(done)));
}

void GtkShell::pick_save_path(std::string default_name, std::function<void(PickResult)> done) {
  if (impl_->options.automation) return impl_->take_pick(one_path(std::move(done)));
  show_picker(
      *impl_,
      {GTK_FILE_CHOOSER_ACTION_SAVE, "Save as", "_Save", std::move(default_name), false, {}},
      one_path(std::move(done)));
}

void GtkShell::pick_open_files(OpenFilesRequest request,
                               std::function<void(PickFilesResult)> done) {
  if (impl_->options.automation) return impl_->take_pick(std::move(done));
  const bool multiple = request.multiple;
  std::string title = !request.title.empty() ? std::move(request.title)
                      : multiple             ? "Choose files"
                                             : "Choose a file";
  show_picker(*impl_,
              {GTK_FILE_CHOOSER_ACTION_OPEN,
               std::move(title),
               "_Open",
               {},
               multiple,
               std::move(request.filters)},
              std::move(done));
}

std::expected<void, std::string> GtkShell::open(std::string_view target) {
  return opener::open(target);
}

void GtkShell::restart() {
  {
    // The flag is set before the exit, so code that asks restart_requested after run has returned
    // finds it.
    std::lock_guard lock(impl_->mutex);
    impl_->restart = true;
  }
  exit(0);
}

int GtkShell::run() {
  bool exiting = false;
  {
    // An exit asked for before run leaves its code here: the loop is skipped, but ready and exit
    // are still reported and the window state is saved.
    std::lock_guard lock(impl_->mutex);
    impl_->main_thread = std::this_thread::get_id();
    exiting = impl_->exit_code.has_value();
  }
  if (impl_->run_handler) impl_->run_handler(RunEvent::ready);
  if (!exiting) gtk_main();
  if (impl_->run_handler) impl_->run_handler(RunEvent::exit);
  // Geometry comes from the live windows, so it must be saved before they are cleared.
  impl_->save_window_state();
  impl_->windows.clear();
  std::lock_guard lock(impl_->mutex);
  return impl_->exit_code.value_or(0);
}

void GtkShell::exit(int code) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->exit_code) impl_->exit_code = code;
  }
  // gtk_main_quit has to run on the loop's thread, so it is queued behind tasks posted earlier. An
  // exit from the ready handler works the same way: its task runs once the loop has started.
  post([impl = impl_.get()] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

}  // namespace olvy_os::shell
