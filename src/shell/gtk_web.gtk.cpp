// The web context of the window shell: the app's own scheme served from the
// asset source, and, for tests only, WebDriver automation and the test control.

#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "context/identity.hpp"
#include "context/origin.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"
#include "shell/bridge.hpp"
#include "shell/gtk_menu.gtk.hpp"
#include "shell/gtk_shell_impl.gtk.hpp"

namespace olvy_os::shell {
namespace {

constexpr std::string_view log_target = "olvy_os::shell::gtk";

std::string app_scheme() {
  std::string_view origin = context::app_origin;
  return std::string(origin.substr(0, origin.find(':')));
}

void finish_not_found(WebKitURISchemeRequest* request) {
  gtk::Error error(
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no page at this address."));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// WebKit calls this for each request of the app's scheme. Every path through it finishes the
// request exactly once, with an error or with a response.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The scheme alone does not make an address the app's: one with another host is answered as not
  // found before the asset source is asked.
  if (uri == nullptr || bridge::origin_of(uri) != context::app_origin)
    return finish_not_found(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<AssetResponse> answer;
  if (impl->options.assets) answer = impl->options.assets(path != nullptr ? path : "/");
  if (!answer) return finish_not_found(request);

  // The body moves to a heap string that the GBytes points into without copying. The stream may be
  // read after this function returns, so the string is deleted only when the last reference to the
  // bytes goes.
  auto* body = new std::string(std::move(answer->body));
  gtk::Bytes bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body));
  auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = gtk::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = gtk::adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_content_type(response.get(), answer->mime.c_str());
  gtk::Headers headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : answer->headers) {
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  }
  // The response takes over the headers, hence release; keeping them in the owning pointer as well
  // would drop the same reference twice.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  // WebDriver drives the window that exists; it never opens one of its own.
  auto* window = impl->find(context::main_window_label);
  // Without a main window the first one in label order is used, and with no window at all the
  // session gets none.
  if (window == nullptr && !impl->windows.empty()) window = impl->windows.begin()->second.get();
  return window != nullptr ? window->web_view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  gtk::ApplicationInfo info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), std::string(context::product_name).c_str());
  // The zeros stand for whatever sscanf does not find: a version text "2.5" would be reported as
  // 2.5.0.
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(OLVY_VERSION, "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info.get(), major, minor, micro);
  // WebKit takes the application's name and version for matching a driver's requested capabilities
  // only during this signal; set later, they have no effect.
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
  log::info(log_target, "A WebDriver session started.");
}

// Collects bytes until whole lines are there and runs each as one command. A command may arrive in
// pieces: "menu Vi" waits in control_buffer until "ew" and a line break follow.
gboolean on_control_input(gint fd, GIOCondition, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  char chunk[4096];
  ssize_t got = 0;
  // The descriptor does not block, so read fails once the FIFO is drained and that ends the loop.
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
    impl->control_buffer.append(chunk, static_cast<std::size_t>(got));
  for (auto end = impl->control_buffer.find('\n'); end != std::string::npos;
       end = impl->control_buffer.find('\n')) {
    // The line is copied and taken out of the buffer before it runs, so the command's text stays
    // valid whatever happens to the buffer meanwhile.
    std::string line = impl->control_buffer.substr(0, end);
    impl->control_buffer.erase(0, end + 1);
    impl->run_test_command(line);
  }
  // What is left here is a single unfinished line; past 65536 bytes it is dropped so the buffer
  // cannot grow without end.
  if (impl->control_buffer.size() > 65536) impl->control_buffer.clear();
  return G_SOURCE_CONTINUE;
}

// "View > Zoom > 75%" gives three labels. The mark includes its spaces, so a bare ">" stays part
// of a label, and empty labels are kept.
std::vector<std::string> split_path(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    auto mark = text.find(" > ");
    parts.emplace_back(text.substr(0, mark));
    if (mark == std::string_view::npos) break;
    text.remove_prefix(mark + 3);
  }
  return parts;
}

// The paths of a chooser answer: separated by tabs, so a path may hold spaces.
std::vector<std::string> split_paths(std::string_view text) {
  std::vector<std::string> paths;
  while (true) {
    auto mark = text.find('\t');
    // Empty pieces are skipped, so doubled or trailing tabs add no path and an empty text gives an
    // empty list.
    if (!text.substr(0, mark).empty()) paths.emplace_back(text.substr(0, mark));
    if (mark == std::string_view::npos) break;
    text.remove_prefix(mark + 1);
  }
  return paths;
}

}  // namespace

// Call this before any web view is made from the context. The handlers get this Impl as a raw
// pointer, so it has to outlive the requests and signals of the context.
void GtkShell::Impl::make_web_context() {
  auto folder = paths::data_dir() / context::app_identifier / "webview";
  auto data = (folder / "data").string();
  auto cache = (folder / "cache").string();
  // Page storage holds the session token: the folders are the user's alone
  // before the web view writes into them.
  for (const auto& made :
       {paths::make_private_dir(folder.parent_path()), paths::make_private_dir(folder),
        paths::make_private_tree(data), paths::make_private_dir(cache)}) {
    // A folder that could not be prepared is logged only; the context is still made with the same
    // paths.
    if (!made) log::warn(log_target, made.error());
  }
  auto manager = gtk::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context = gtk::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  const std::string scheme = app_scheme();
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve, this, nullptr);
  // Secure and CORS-enabled: module scripts and local storage need both.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

// The FIFO has to exist already, as open is not asked to create it. Meant for one call per Impl,
// since control_fd and control_source hold a single descriptor and its watch. On failure both stay
// as they were.
std::expected<void, std::string> GtkShell::Impl::open_test_control(
    const std::filesystem::path& fifo) {
  // Opened for reading and writing, so the FIFO never reports an end when a writer leaves.
  int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(
        fmt::format("Could not open the test control: {}.", std::strerror(errno)));
  control_fd = fd;
  control_source = g_unix_fd_add(fd, G_IO_IN, on_control_input, this);
  return {};
}

// Pairs choosers with answers in order of arrival, together with answer_pick. A side is queued
// only while the other queue is empty, so the two queues never both hold entries.
void GtkShell::Impl::take_pick(std::function<void(PickFilesResult)> done) {
  log::info(log_target, "A file chooser waits for the test control.");
  if (early_pick_answers.empty()) {
    waiting_picks.push_back(std::move(done));
    return;
  }
  // Answered on a later turn, as a shown chooser would be.
  defer([done = std::move(done), answer = std::move(early_pick_answers.front())] { done(answer); });
  // The answer has already been moved into the deferred task, so only the emptied entry is removed
  // here.
  early_pick_answers.pop_front();
}

void GtkShell::Impl::answer_pick(PickFilesResult answer) {
  if (waiting_picks.empty()) {
    early_pick_answers.push_back(std::move(answer));
    return;
  }
  // The chooser leaves the queue before its callback runs, because the callback may open another
  // chooser and so change the queue.
  auto done = std::move(waiting_picks.front());
  waiting_picks.pop_front();
  done(std::move(answer));
}

// Commands are told apart by their prefix, and the text after it is the argument: "close main"
// closes the window labelled main. Nothing is sent back to the writer; a command that cannot be
// carried out leaves a warning in the log.
void GtkShell::Impl::run_test_command(std::string_view line) {
  constexpr std::string_view menu_command = "menu ";
  constexpr std::string_view dialog_path = "dialog path ";
  constexpr std::string_view close_command = "close ";
  constexpr std::string_view reload_command = "reload ";
  // An empty list of paths stands for a cancelled chooser, which is why "dialog path" below
  // refuses to answer with none.
  if (line == "dialog cancel") return answer_pick(std::vector<std::filesystem::path>());
  if (line.starts_with(close_command)) {
    // As the window's own close control: the page may take the request.
    auto* window = find(line.substr(close_command.size()));
    if (window == nullptr) {
      log::warn(log_target,
                fmt::format("No window '{}' to close.", line.substr(close_command.size())));
      return;
    }
    return window->close();
  }
  if (line.starts_with(reload_command)) {
    // As the user pressing the Reload button the window shows in place of its page.
    auto* window = find(line.substr(reload_command.size()));
    if (window == nullptr || !window->press_reload()) {
      log::warn(log_target, fmt::format("No Reload button shows in window '{}'.",
                                        line.substr(reload_command.size())));
    }
    return;
  }
  if (line.starts_with(dialog_path)) {
    auto paths = split_paths(line.substr(dialog_path.size()));
    if (paths.empty()) {
      log::warn(log_target, "A native chooser is answered with at least one path.");
      return;
    }
    // Several paths answer an open chooser that allows several; a one-path
    // chooser refuses them, as its own answer.
    return answer_pick(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
  }
  if (!line.starts_with(menu_command)) {
    log::warn(log_target, fmt::format("Unknown test command '{}'.", line));
    return;
  }
  auto labels = split_path(line.substr(menu_command.size()));
  // Menu commands go to the main window only. A missing window, a window without a menu bar and an
  // unknown label all end in the same warning.
  auto* window = find(context::main_window_label);
  GtkMenuItem* item = window != nullptr && window->menu_bar() != nullptr
                          ? gtk::find_menu_item(window->menu_bar(), labels)
                          : nullptr;
  if (item == nullptr) {
    log::warn(log_target, fmt::format("No menu item '{}'.", line.substr(menu_command.size())));
    return;
  }
  log::info(log_target, fmt::format("Test control chose '{}'.", line.substr(menu_command.size())));
  // Emits the item's "activate" signal, so the choice takes the same way through the menu's
  // callbacks as a click.
  gtk_menu_item_activate(item);
}

}  // namespace olvy_os::shell
