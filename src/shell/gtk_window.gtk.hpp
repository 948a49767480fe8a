#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk_handles.gtk.hpp"
#include "shell/page_crashes.hpp"
#include "shell/shell.hpp"
#include "shell/window_state.hpp"

// One top-level window with its web view. Included by *.gtk.cpp only.
namespace olvy_os::shell::gtk {

// WebKitGTK 2.40 added message handlers whose postMessage returns a promise
// the host settles: an answer then rides on its call's own reply instead of a
// separate script call into the page. Older versions keep that script call.
//
// The way back to the one page call that came with a reply; empty when the
// call had none. Copies share it; the first send wins and later ones do
// nothing. A reply never sent settles the page's promise with undefined,
// which the bridge ignores.
class PageReply {
 public:
  PageReply() = default;
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
#endif
  explicit operator bool() const {
    return state_ != nullptr;
  }
  // Settles the call's promise with `message`, the JSON text of an answer.
  void send(const std::string& message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// What a window reports to its shell, on the main thread.
struct WindowHooks {
  // A bridge message (JSON text) from the page of window `label`, with the
  // reply that answers it when the call came with one.
  std::function<void(const std::string& label, std::string text, PageReply reply)> on_message;
  // A link asked for a new window with an address for the system opener.
  std::function<void(std::string uri)> open_externally;
  std::function<void(const std::string& label)> on_close_requested;
  std::function<void(const std::string& label)> on_destroyed;
  // The window's position or size changed (as the window manager reports it).
  std::function<void(const std::string& label, int x, int y)> on_moved;
  std::function<void(const std::string& label, int width, int height)> on_resized;
  // The page's web process ended; the web view shows nothing until a page is loaded again.
  std::function<void(const std::string& label, PageEnd end)> on_page_lost;
};

class GtkWebWindow final : public Window {
 public:
  // Makes the window and starts loading `url` (resolved against the app's
  // origin when it is not absolute). Pages get the bridge when the label
  // allows it, and the app's pages the cloud origin `cloud_url` when it is
  // not empty. With `automation` the web view may be driven by WebDriver.
  GtkWebWindow(WindowConfig config, WebKitWebContext* context, bool automation,
               std::string_view cloud_url, std::optional<window_state::Placement> placement,
               WindowHooks hooks);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  // Window
  const std::string& label() const override { return config_.label; }
  void minimize() override;
  void unminimize() override;
  void set_focus() override;
  void maximize() override;
  void unmaximize() override;
  bool is_maximized() const override { return maximized_; }
  bool is_minimized() const override { return minimized_; }
  void set_fullscreen(bool on) override;
  bool is_fullscreen() const override { return fullscreen_; }
  void set_zoom(double factor) override;
  double scale_factor() const override;
  std::string title() const override { return config_.title; }
  void set_title(const std::string& title) override;
  std::pair<int, int> outer_position() const override;
  std::pair<int, int> outer_size() const override;
  void close() override;
  void destroy() override;
  void take_close_requests() override;

  // The origin of the page now shown ("olvy://localhost"), empty for none.
  const std::string& origin() const;
  // Goes up each time a new page is committed, so answers meant for an
  // earlier page are dropped.
  std::uint64_t page_generation() const { return page_generation_; }
  // Hands a host-to-page message to the bridge of the page now shown, when
  // it is one of the app's own pages in a window that offers the bridge.
  void deliver(const std::string& message);
  // Answers a call through its reply, under the same conditions as deliver.
  void reply(const PageReply& reply, const std::string& message);

  // Loads the window's own address again, as at launch (the main window's
  // start page), in place of whatever the web view shows.
  void load_start_page();
  // In place of the page: `text` and a "Reload" button that hides the
  // message again and calls `on_reload`.
  void show_stopped(const std::string& text, std::function<void()> on_reload);
  // Presses that Reload button; false when none shows.
  bool press_reload();

  // Replaces the window's menu bar.
  void set_menu_bar(GtkWidget* menu_bar);
  GtkWidget* menu_bar() const { return menu_bar_; }
  GtkAccelGroup* accelerators() const { return accelerators_.get(); }

  WebKitWebView* web_view() const { return web_view_; }
  GtkWindow* gtk_window() const { return destroyed_ ? nullptr : window_.get(); }
  void present();
  void run_editing_command(const char* command);
  // The last size and position in the normal state, with the current state flags.
  window_state::Geometry geometry() const;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_reload_clicked(GtkButton*, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  static gboolean on_script_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                                               WebKitScriptMessageReply* reply, gpointer self);
#endif
  // True when this window may hand a message to the page now shown.
  bool may_deliver() const;

  void install_bridge(WebKitUserContentManager* manager);
  void install_cloud_url(WebKitUserContentManager* manager, std::string_view cloud_url);

  WindowConfig config_;
  WindowHooks hooks_;
  Ref<GtkWindow> window_;
  Ref<GtkAccelGroup> accelerators_;
  Ref<WebKitUserContentManager> content_;
  Ref<GtkCssProvider> style_;
  GtkWidget* box_ = nullptr;           // owned by window_
  GtkWidget* menu_bar_ = nullptr;      // owned by box_
  WebKitWebView* web_view_ = nullptr;  // owned by box_
  bool bridge_ = false;
  bool destroyed_ = false;
  // Between the page's web process ending and the next page committing.
  bool page_gone_ = false;
  GtkWidget* stopped_ = nullptr;        // the message in place of the page; owned by box_
  GtkWidget* stopped_label_ = nullptr;  // owned by stopped_
  GtkWidget* reload_button_ = nullptr;  // owned by stopped_
  std::function<void()> on_reload_;
  bool maximized_ = false;
  bool minimized_ = false;
  bool fullscreen_ = false;
  window_state::Geometry normal_;
  // The last reported position and size, whatever the state.
  std::optional<std::pair<int, int>> position_;
  std::optional<std::pair<int, int>> size_;
  std::uint64_t page_generation_ = 0;
  // The origin of the page committed last; read at each commit, not on each call.
  std::string origin_;
  // The page that takes close requests, by its generation.
  std::optional<std::uint64_t> close_taker_;
};

}  // namespace olvy_os::shell::gtk
