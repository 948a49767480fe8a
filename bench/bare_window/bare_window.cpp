// The round-trip benchmark's reference: one bare WebKitGTK window with what a
// page call needs and nothing else. The app's scheme serves the built
// interface from a folder, the bridge's user script runs in its own script
// world, and the reply handler reads each call as the host does and answers
// null. With --automation, WebKitWebDriver drives it as it drives the host.
//   olvy-bare-window --dist WEB_DIST [--url ADDRESS] [--automation]
// Other arguments (those the harness gives the host) are ignored.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "context/identity.hpp"
#include "context/origin.hpp"
#include "shell/bridge.hpp"

namespace {

namespace bridge = olvy_os::shell::bridge;

struct Options {
  std::string dist;
  std::string url = std::string(olvy_os::context::app_origin) + "/";
  bool automation = false;
};

// Set once in main before the loop runs. It is global because on_create_web_view is connected with
// no user data and has to return this same view.
WebKitWebView* view = nullptr;

// Takes the first suffix that matches, case included: "/assets/a.mjs" passes the ".html" test and
// stops at the script line, while "/A.CSS" falls through to application/octet-stream.
const char* mime_of(std::string_view path) {
  const auto ends = [&](std::string_view suffix) { return path.ends_with(suffix); };
  if (ends(".html")) return "text/html";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".json")) return "application/json";
  if (ends(".wasm")) return "application/wasm";
  return "application/octet-stream";
}

// Answers one request for the app's scheme with a file read whole from the --dist folder. The data
// pointer is main's own Options, which stays alive because main does not return until gtk_main
// does.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* options = static_cast<const Options*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  // The default address ends in "/", so the first load becomes "/index.html". The leading slash
  // also joins folder and path: a dist of "web" opens "web/index.html".
  if (path.empty() || path == "/") path = "/index.html";
  std::ifstream file(options->dist + path, std::ios::binary);
  // A path holding ".." gets the same not-found answer as a file that cannot be opened.
  if (path.find("..") != std::string::npos || !file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The GBytes below points into this string without copying it, so the string lives on the heap
  // and is deleted by the free function once the last reference to the bytes is gone.
  auto* body = new std::string(std::istreambuf_iterator<char>(file), {});
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   mime_of(path));
  // WebKit and the stream hold their own references by now. These two calls drop only this
  // function's, and the body stays valid while WebKit is still reading it.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Read as the host reads a call; answered with null, or with the host's error for a bad one.
gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  if (value == nullptr || !jsc_value_is_string(value)) return TRUE;
  char* text = jsc_value_to_string(value);
  auto request = bridge::parse_request(text);
  g_free(text);
  // A call that does not parse is still answered with an ordinary reply: the error's id and
  // sentence travel inside the answer text, not through WebKit's separate error reply.
  const std::string answer =
      request
          ? bridge::answer_message(request->id, nlohmann::ordered_json(nullptr))
          : bridge::answer_message(request.error().id, std::unexpected(request.error().sentence));
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

// Gives WebDriver the window that is already open instead of a new one. WebKit accepts the view
// here only if it was created as controlled by automation, which main does under --automation.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  return view;
}

// The session exists only once a driver connects, so its name and its create-web-view handler are
// set here and not in main.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  // WebDriver asks for the host's name; the reference answers to it too.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(olvy_os::context::product_name).c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") {
      // A flag that needs a value counts only when another argument follows, so a trailing "--url"
      // is ignored. The increment consumes the value, whatever it looks like.
      options.automation = true;
    } else if (arg == "--url" && i + 1 < argc) {
      options.url = argv[++i];
    } else if (arg == "--dist" && i + 1 < argc) {
      options.dist = argv[++i];
    }
  }
  if (options.dist.empty()) {
    std::fprintf(stderr,
                 "usage: olvy-bare-window --dist WEB_DIST [--url ADDRESS] [--automation]\n");
    return 2;
  }
  gtk_init(&argc, &argv);

  // The scheme, its security settings and automation all belong to this context, so the view must
  // be created with it and not with the default one.
  WebKitWebContext* context = webkit_web_context_new();
  const std::string_view origin = olvy_os::context::app_origin;
  const std::string scheme(origin.substr(0, origin.find(':')));
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &options, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Pages of a custom scheme are not a secure context by default, and cross-origin requests to it
  // are refused; these two calls lift both limits.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string handler(bridge::handler_name);
  const std::string world(bridge::world_name);
  // The handler is visible only in the named script world, so the user script below must be added
  // to the same world to reach it. The signal's detail must repeat the handler's name.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                         world.c_str());
  g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_call), nullptr);
  const std::string pattern = bridge::app_page_pattern();
  // WebKit reads this list up to the null entry. A page given by --url that does not match the
  // pattern loads without the bridge script.
  const char* allow[] = {pattern.c_str(), nullptr};
  const std::string source = bridge::user_script("main");
  WebKitUserScript* script = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // Context and content manager can be set only at construction, which is why both are prepared
  // first. The last nullptr ends the property list.
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "user-content-manager", content,
                                      "is-controlled-by-automation", options.automation, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Closing the window ends gtk_main, and the program then exits with 0.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, options.url.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
