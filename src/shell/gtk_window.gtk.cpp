/*
 * Runs one GTK top-level window around a WebKit view, from building it through page loads and
 * messages to its end. Messages from the page come in through a script message handler and go to
 * the on_message hook; answers and events go back through reply or deliver, which both ask
 * may_deliver first. The GTK and WebKit signals connected here carry `this` as their data, so the
 * handlers have to be disconnected before the object goes. Once on_destroy has set destroyed_, the
 * public calls do nothing or return neutral values. page_generation_ rises at each commit and when
 * the web process ends, which ties a page's claim on close requests to that one page.
 */
#include "shell/gtk_window.gtk.hpp"

#include <fmt/format.h>

#include "context/identity.hpp"
#include "context/origin.hpp"
#include "log/log.hpp"
#include "shell/bridge.hpp"
#include "shell/media_permission.hpp"

namespace olvy_os::shell::gtk {

// Shared by the copies of one PageReply, so the reference to the reply is dropped when the last
// copy goes. It is made in the two-argument constructor, which fills `reply` at once; the
// destructor relies on that.
struct PageReply::State {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  WebKitScriptMessageReply* reply = nullptr;
  Ref<JSCContext> context;
  bool sent = false;
  ~State() {
    webkit_script_message_reply_unref(reply);
  }
#endif
};

#if WEBKIT_CHECK_VERSION(2, 40, 0)
PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : state_(std::make_shared<State>()) {
  // The signal's arguments are borrowed for the length of the handler, while an answer may come
  // much later, so the reply and its context each get a reference of their own.
  state_->reply = webkit_script_message_reply_ref(reply);
  state_->context.reset(JSC_CONTEXT(g_object_ref(context)));
}

void PageReply::send(const std::string& message) const {
  // The flag lives in the shared state, so a send through one copy also silences the others. A
  // default-made PageReply has no state and drops the message.
  if (!state_ || state_->sent) return;
  state_->sent = true;
  // A string value: the page's bridge parses it as it parses delivered messages.
  Ref<JSCValue> value(jsc_value_new_string(state_->context.get(), message.c_str()));
  webkit_script_message_reply_return_value(state_->reply, value.get());
}
#else
// Nothing fills state_ in this build, so a PageReply tests false and an answer has to travel by
// deliver.
void PageReply::send(const std::string&) const {}
#endif

namespace {

constexpr std::string_view log_target = "olvy_os::shell::gtk";

// An address with a scheme passes unchanged. A path loses its leading slashes first, so "a/b",
// "/a/b" and "//a/b" all become app_origin + "/a/b", and an empty one becomes app_origin + "/".
std::string page_address(const std::string& url) {
  if (url.find("://") != std::string::npos || url.starts_with("about:")) return url;
  std::string_view path = url;
  while (path.starts_with('/')) path.remove_prefix(1);
  return fmt::format("{}/{}", context::app_origin, path);
}

// GDK wants channels from 0.0 to 1.0: 255 becomes 1.0 and 128 about 0.502.
GdkRGBA to_gdk(const Rgba& colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                 colour.alpha / 255.0};
}

}  // namespace

// The order matters. Scripts and message handlers go into the content manager before the view
// exists, the signals are connected before the first load so that its commit is seen, and the
// window is shown last, with its size, place and colours already set.
GtkWebWindow::GtkWebWindow(WindowConfig config, WebKitWebContext* context, bool automation,
                           std::string_view cloud_url,
                           std::optional<window_state::Placement> placement, WindowHooks hooks)
    : config_(std::move(config)), hooks_(std::move(hooks)) {
  // GTK keeps top-level windows alive until they are destroyed; this is our own reference.
  window_ = adopt_floating(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* window = window_.get();
  accelerators_ = adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(window, accelerators_.get());
  gtk_window_set_title(window, config_.title.c_str());
  gtk_window_set_default_size(window, config_.width, config_.height);
  // One positive limit is enough: with 400 and 0 the width gets a floor and the height does not.
  if (config_.min_width > 0 || config_.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config_.min_width;
    hints.min_height = config_.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  // Where the window opens is settled in this order: the saved position, the configured x and y,
  // then centring. A placement without a position still sets the size, but leaves `placed` false
  // so the configuration decides the place.
  bool placed = false;
  if (placement) {
    gtk_window_set_default_size(window, placement->width, placement->height);
    if (placement->position) {
      gtk_window_move(window, placement->position->first, placement->position->second);
      placed = true;
    }
    // Going through the class's own methods also sets maximized_ and fullscreen_, so is_maximized
    // and geometry are right before the window manager has answered.
    if (placement->maximized) maximize();
    if (placement->fullscreen) set_fullscreen(true);
  }
  // Both coordinates are needed. With only one given, the window is centred if the configuration
  // asks for it, else placed by the window manager.
  if (!placed && config_.x && config_.y) {
    gtk_window_move(window, *config_.x, *config_.y);
  } else if (config_.center && !placed) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, config_.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window, config_.decorated ? TRUE : FALSE);
  gtk_window_set_keep_above(window, config_.always_on_top ? TRUE : FALSE);
  if (!config_.focused) gtk_window_set_focus_on_map(window, FALSE);

  // The background shows before the page paints and around it.
  style_ = adopt(gtk_css_provider_new());
  const auto& bg = config_.background_color;
  // Doubled braces are fmt's way to print one brace. CSS takes colours as 0 to 255 but alpha as 0
  // to 1, so an alpha of 128 is written 0.502.
  std::string css = fmt::format("window {{ background-color: rgba({},{},{},{:.3f}); }}", bg.red,
                                bg.green, bg.blue, bg.alpha / 255.0);
  gtk_css_provider_load_from_data(style_.get(), css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(style_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  // A GTK window holds a single child, so this box stacks the menu bar, the web view and the
  // stopped message.
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box_);

  content_ = adopt(webkit_user_content_manager_new());
  if (bridge::offers_bridge(config_.label)) install_bridge(content_.get());
  if (!cloud_url.empty()) install_cloud_url(content_.get(), cloud_url);

  // These three properties can be set only while the view is being constructed, hence
  // g_object_new. The view starts with a floating reference, which the box takes over when the
  // view is packed below.
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_.get(),
      "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  // The view paints a background of its own over the window's, so the CSS colour alone would be
  // hidden behind it.
  GdkRGBA background = to_gdk(config_.background_color);
  webkit_web_view_set_background_color(web_view_, &background);
  // The main window's voice lists and opens microphones; the permission handler decides who may.
  if (config_.label == context::main_window_label) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    // A driven test machine has no sound hardware: WebKit's stand-in microphone
    // and speaker take its place there, and only there.
    if (automation) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }
  if (automation) {
    webkit_settings_set_enable_write_console_messages_to_stdout(
        webkit_web_view_get_settings(web_view_), TRUE);
  }
  gtk_box_pack_start(GTK_BOX(box_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);

  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   this);

  load_start_page();
  if (config_.visible) gtk_widget_show_all(GTK_WIDGET(window));
}

// Handlers are disconnected first, so destroying the widget here cannot call on_destroy on a
// half-gone object, and on_destroyed is not reported. The content manager is covered too, since
// others may hold it longer than this object does. If the widget was already destroyed, web_view_
// is null and its handlers are gone.
GtkWebWindow::~GtkWebWindow() {
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (!destroyed_) {
    g_signal_handlers_disconnect_by_data(web_view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

// Sets bridge_, without which may_deliver refuses every message. The handler, the user script and
// the call in deliver must all name the same script world; in another world the script would not
// find the handler.
void GtkWebWindow::install_bridge(WebKitUserContentManager* manager) {
  bridge_ = true;
  const std::string world(bridge::world_name);
  const std::string handler(bridge::handler_name);
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                         world.c_str());
  g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message_with_reply), this);
#else
  webkit_user_content_manager_register_script_message_handler_in_world(manager, handler.c_str(),
                                                                       world.c_str());
  g_signal_connect(manager, ("script-message-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message), this);
#endif
  // Only the top frame of the app's own pages: other origins and frames never see the bridge.
  const std::string pattern = bridge::app_page_pattern();
  // The list ends with a null pointer, as WebKit expects. Injection at document start puts the
  // bridge in place before the page's own scripts run.
  const char* allow[] = {pattern.c_str(), nullptr};
  const std::string source = bridge::user_script(config_.label);
  UserScript script(webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void GtkWebWindow::install_cloud_url(WebKitUserContentManager* manager,
                                     std::string_view cloud_url) {
  const std::string pattern = bridge::app_page_pattern();
  const char* allow[] = {pattern.c_str(), nullptr};
  const std::string source = bridge::cloud_url_script(cloud_url);
  // Unlike the bridge script this one names no world, so it runs in the page's own and the page's
  // code can read the globals it sets.
  UserScript script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow,
                                           nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void GtkWebWindow::minimize() {
  if (destroyed_) return;
  gtk_window_iconify(window_.get());
  // A first guess, which on_state replaces when the window manager reports an iconified change.
  minimized_ = true;
}

void GtkWebWindow::unminimize() {
  if (destroyed_) return;
  gtk_window_deiconify(window_.get());
  minimized_ = false;
}

void GtkWebWindow::set_focus() {
  present();
}

void GtkWebWindow::present() {
  if (!destroyed_) gtk_window_present(window_.get());
}

// The window manager confirms state changes later, if at all (there may be
// none under a virtual display), so the requested state is kept at once.
void GtkWebWindow::maximize() {
  if (destroyed_) return;
  gtk_window_maximize(window_.get());
  maximized_ = true;
}

void GtkWebWindow::unmaximize() {
  if (destroyed_) return;
  gtk_window_unmaximize(window_.get());
  maximized_ = false;
}

void GtkWebWindow::set_fullscreen(bool on) {
  if (destroyed_) return;
  if (on)
    gtk_window_fullscreen(window_.get());
  else
    gtk_window_unfullscreen(window_.get());
  fullscreen_ = on;
}

void GtkWebWindow::set_zoom(double factor) {
  // Zero and negative factors are ignored, and so is NaN, since it compares false with 0.
  if (!destroyed_ && factor > 0) webkit_web_view_set_zoom_level(web_view_, factor);
}

double GtkWebWindow::scale_factor() const {
  if (destroyed_) return 1.0;
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_.get())));
}

void GtkWebWindow::set_title(const std::string& title) {
  // Stored even after the window is destroyed, because title() reads it from here.
  config_.title = title;
  if (!destroyed_) gtk_window_set_title(window_.get(), title.c_str());
}

namespace {

// The frame's rectangle in logical pixels: the window manager's when the
// window is on screen, else the window's own position and size.
GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{};
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // The GdkWindow exists once the widget is realized. Before that the size comes from GTK and
  // leaves out any border the window manager adds.
  if (gdk != nullptr) {
    gdk_window_get_frame_extents(gdk, &frame);
  } else {
    gtk_window_get_position(window, &frame.x, &frame.y);
    gtk_window_get_size(window, &frame.width, &frame.height);
  }
  return frame;
}

}  // namespace

std::pair<int, int> GtkWebWindow::outer_position() const {
  if (destroyed_) return {0, 0};
  const GdkRectangle frame = frame_of(window_.get());
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
  // GTK counts in logical pixels and this result is in device pixels: a frame at 100, 50 on a
  // display of scale 2 gives 200, 100.
  return {frame.x * scale, frame.y * scale};
}

std::pair<int, int> GtkWebWindow::outer_size() const {
  if (destroyed_) return {0, 0};
  const GdkRectangle frame = frame_of(window_.get());
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
  return {frame.width * scale, frame.height * scale};
}

void GtkWebWindow::close() {
  // This leads to on_delete, where the page may keep the window open. destroy() skips that
  // question.
  if (!destroyed_) gtk_window_close(window_.get());
}

void GtkWebWindow::destroy() {
  // on_destroy and its hook run inside this call, so destroyed_ is already true when it returns.
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void GtkWebWindow::take_close_requests() {
  // The claim ends with the page. Taken at generation 3, it no longer matches once a new page
  // commits as 4, and that page has to ask again.
  close_taker_ = page_generation_;
}

const std::string& GtkWebWindow::origin() const {
  // The result is a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  return destroyed_ ? none : origin_;
}

bool GtkWebWindow::may_deliver() const {
  // page_gone_ is needed beside the origin: after a crash origin_ still names the dead page until
  // the next commit.
  return bridge_ && !destroyed_ && !page_gone_ && origin() == context::app_origin;
}

void GtkWebWindow::load_start_page() {
  if (destroyed_) return;
  // Undoes show_stopped, so the view is visible again while it loads. After a crash, messages stay
  // blocked until the new page commits, not just until this call.
  if (stopped_ != nullptr) gtk_widget_hide(stopped_);
  gtk_widget_show(GTK_WIDGET(web_view_));
  webkit_web_view_load_uri(web_view_, page_address(config_.url).c_str());
}

void GtkWebWindow::show_stopped(const std::string& text, std::function<void()> on_reload) {
  if (destroyed_) return;
  on_reload_ = std::move(on_reload);
  // The widgets are built on the first call and then reused; later calls change only the text and
  // the callback.
  if (stopped_ == nullptr) {
    stopped_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_valign(stopped_, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(stopped_, GTK_ALIGN_CENTER);
    stopped_label_ = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(stopped_label_), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(stopped_label_), 60);
    gtk_label_set_justify(GTK_LABEL(stopped_label_), GTK_JUSTIFY_CENTER);
    reload_button_ = gtk_button_new_with_label("Reload");
    gtk_widget_set_halign(reload_button_, GTK_ALIGN_CENTER);
    g_signal_connect(reload_button_, "clicked", G_CALLBACK(on_reload_clicked), this);
    gtk_box_pack_start(GTK_BOX(stopped_), stopped_label_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(stopped_), reload_button_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box_), stopped_, TRUE, TRUE, 0);
  }
  gtk_label_set_text(GTK_LABEL(stopped_label_), text.c_str());
  // Both children are packed to expand, so the view must be hidden for the message to take the
  // whole space.
  gtk_widget_hide(GTK_WIDGET(web_view_));
  gtk_widget_show_all(stopped_);
}

void GtkWebWindow::reply(const PageReply& reply, const std::string& message) {
  // When the page may not be answered, the message is dropped and the reply stays unsent.
  if (may_deliver()) reply.send(message);
}

void GtkWebWindow::deliver(const std::string& message) {
  // Neither this nor reply compares generations. Code that holds an answer for an earlier page has
  // to check page_generation() itself.
  if (!may_deliver()) return;
  GVariantBuilder builder;
  // WebKit passes each entry of this dictionary as a named argument, so the key "message" must
  // match the name the bridge's function body uses.
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  // The message travels as a string argument: the page never runs text the host built.
  g_variant_builder_add(&builder, "{sv}", "message", g_variant_new_string(message.c_str()));
  Variant arguments = adopt_variant(g_variant_builder_end(&builder));
  const std::string world(bridge::world_name);
  // The length is passed along, so the text needs no closing zero. With no callback given, the
  // script's result and any error in it go unnoticed.
  webkit_web_view_call_async_javascript_function(
      web_view_, bridge::deliver_function.data(),
      static_cast<gssize>(bridge::deliver_function.size()), arguments.get(), world.c_str(), nullptr,
      nullptr, nullptr, nullptr);
}

// Takes over the new bar's floating reference. The new bar must not be the current one, which is
// destroyed before the new one is packed.
void GtkWebWindow::set_menu_bar(GtkWidget* menu_bar) {
  if (destroyed_) {
    // Nobody will hold the new bar: sink its floating reference and let it go.
    g_object_unref(g_object_ref_sink(menu_bar));
    return;
  }
  if (menu_bar_ != nullptr) gtk_widget_destroy(menu_bar_);
  menu_bar_ = menu_bar;
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  // Packing puts the bar after the view, so it is moved to the top.
  gtk_box_reorder_child(GTK_BOX(box_), menu_bar_, 0);
  gtk_widget_show_all(menu_bar_);
}

void GtkWebWindow::run_editing_command(const char* command) {
  if (!destroyed_) webkit_web_view_execute_editing_command(web_view_, command);
}

window_state::Geometry GtkWebWindow::geometry() const {
  // A window of 800 by 600 that was then maximized returns 800 by 600 with the maximized flag set,
  // so undoing the maximize has a size to go back to.
  window_state::Geometry geometry = normal_;
  geometry.maximized = maximized_;
  geometry.fullscreen = fullscreen_;
  return geometry;
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // An empty close_taker_ equals no generation, so without a claim the window closes. may_deliver
  // is asked too, because a page that cannot hear the request could never close the window.
  if (window->close_taker_ == window->page_generation_ && window->may_deliver()) {
    // The page decides: the window stays, and the page hears of the request.
    window->deliver(bridge::event_message(close_requested_event, nlohmann::ordered_json::object()));
    return TRUE;
  }
  if (window->hooks_.on_close_requested) window->hooks_.on_close_requested(window->config_.label);
  // FALSE lets GTK go on and destroy the window, which brings on_destroy next.
  return FALSE;
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // GTK may emit "destroy" more than once for a widget; the hook must run only once.
  if (window->destroyed_) return;
  // GTK destroys the children after these handlers, so the view is still valid here. Its handlers
  // go now, since signals during its teardown would find web_view_ null.
  g_signal_handlers_disconnect_by_data(window->web_view_, window);
  window->destroyed_ = true;
  window->web_view_ = nullptr;
  window->menu_bar_ = nullptr;
  // Runs after the fields are set, so a hook that calls back into this window finds it already
  // destroyed.
  if (window->hooks_.on_destroyed) window->hooks_.on_destroyed(window->config_.label);
}

gboolean GtkWebWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  auto changed = event->changed_mask;
  auto state = event->new_window_state;
  // Only flags named in the changed mask are read. Right after maximize() a mere focus change may
  // arrive with the maximized bit still clear; taking it would undo the state kept by that call.
  if (changed & GDK_WINDOW_STATE_MAXIMIZED) window->maximized_ = state & GDK_WINDOW_STATE_MAXIMIZED;
  if (changed & GDK_WINDOW_STATE_FULLSCREEN)
    window->fullscreen_ = state & GDK_WINDOW_STATE_FULLSCREEN;
  if (changed & GDK_WINDOW_STATE_ICONIFIED) window->minimized_ = state & GDK_WINDOW_STATE_ICONIFIED;
  return FALSE;
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  GtkWindow* gtk = window->window_.get();
  // maximize() and set_fullscreen() set their flags before the window manager acts, so the
  // configure events they cause do not overwrite the normal geometry with the enlarged one.
  if (!window->maximized_ && !window->fullscreen_) {
    gtk_window_get_position(gtk, &window->normal_.x, &window->normal_.y);
    gtk_window_get_size(gtk, &window->normal_.width, &window->normal_.height);
  }
  // Configure events also come for changes of neither; only real ones are reported.
  std::pair<int, int> position, size;
  gtk_window_get_position(gtk, &position.first, &position.second);
  gtk_window_get_size(gtk, &size.first, &size.second);
  // Both fields start empty, so the first event counts as a move and a resize. After that, going
  // from 800 to 900 wide at the same spot reports a resize only.
  const bool moved = window->position_ != position;
  const bool resized = window->size_ != size;
  // Stored before the hooks run, so a further event set off by a hook is compared with the new
  // values.
  window->position_ = position;
  window->size_ = size;
  if (moved && window->hooks_.on_moved)
    window->hooks_.on_moved(window->config_.label, position.first, position.second);
  if (resized && window->hooks_.on_resized)
    window->hooks_.on_resized(window->config_.label, size.first, size.second);
  return FALSE;
}

void GtkWebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // Counted at commit and not at load start, because the earlier page stays in place until then.
    ++window->page_generation_;
    window->page_gone_ = false;
    // Read once per page: the address a page is committed at keeps its origin
    // for the page's life (its own history changes stay within it).
    const char* uri = webkit_web_view_get_uri(window->web_view_);
    // A missing address gives an empty origin, which may_deliver refuses.
    window->origin_ = uri == nullptr ? std::string() : bridge::origin_of(uri);
  }
  // Names the window and the page's origin only: the address may hold private text.
  if (event == WEBKIT_LOAD_FINISHED) {
    log::info(log_target,
              fmt::format("Window '{}' finished loading a page of {}.", window->config_.label,
                          window->origin().empty() ? "no origin" : window->origin()));
  }
}

bool GtkWebWindow::press_reload() {
  if (destroyed_ || stopped_ == nullptr || !gtk_widget_get_visible(stopped_)) return false;
  // Emits the same signal as a real click, so on_reload_clicked handles both.
  gtk_button_clicked(GTK_BUTTON(reload_button_));
  return true;
}

void GtkWebWindow::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (window->destroyed_) return;
  // Answers and events meant for the page that died are dropped, not handed to its successor.
  ++window->page_generation_;
  // Stays set until the next commit, so deliver and reply drop what they are given.
  window->page_gone_ = true;
  // With no page left to ask, a close request now goes straight to the hook and the window closes.
  window->close_taker_.reset();
  // Stands for any reason that the two tests below do not name.
  PageEnd end = PageEnd::crashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) end = PageEnd::exceeded_memory_limit;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) end = PageEnd::terminated_by_host;
  if (window->hooks_.on_page_lost) window->hooks_.on_page_lost(window->config_.label, end);
}

void GtkWebWindow::on_reload_clicked(GtkButton*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // The click itself leaves the message on screen; load_start_page is what hides it.
  if (window->on_reload_) window->on_reload_();
}

gboolean GtkWebWindow::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                             gpointer self) {
  // Other kinds keep WebKit's own answer, which is no.
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
  auto* window = static_cast<GtkWebWindow*>(self);
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const media_permission::Request asked{
      .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
      .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
  };
  // The request names no origin: the page shown is the one asking, as WebKit
  // keeps capture from frames of other origins unless the page lets them.
  if (media_permission::allows(asked, window->origin(), window->label())) {
    webkit_permission_request_allow(request);
  } else {
    log::warn(log_target, fmt::format("Window '{}' refused a capture request (sound {}, video {}) "
                                      "from a page of {}.",
                                      window->label(), asked.audio, asked.video,
                                      window->origin().empty() ? "no origin" : window->origin()));
    webkit_permission_request_deny(request);
  }
  // The request has been allowed or denied by now, so TRUE keeps WebKit from answering it again.
  return TRUE;
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  // Ordinary navigation and response decisions keep WebKit's default. The cast below also depends
  // on this test, as a response decision is not a navigation one.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* window = static_cast<GtkWebWindow*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // No page opens a window of its own; web and mail links go to the system's handler.
  if (uri != nullptr && bridge::opens_externally(uri) && window->hooks_.open_externally) {
    window->hooks_.open_externally(uri);
  }
  // Reached whether or not the address was handed out, so a link that does not open externally
  // does nothing.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Connected only in builds for WebKitGTK before 2.40. The hook gets an empty PageReply, so its
// answer has to go through deliver.
void GtkWebWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (window->destroyed_ || !window->hooks_.on_message) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  // The converted string is a new allocation that Chars holds; it may be null, hence the test
  // before it is copied.
  Chars text(jsc_value_to_string(value));
  if (text) window->hooks_.on_message(window->config_.label, std::string(text.get()), PageReply());
}

#if WEBKIT_CHECK_VERSION(2, 40, 0)
gboolean GtkWebWindow::on_script_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                                                    WebKitScriptMessageReply* reply,
                                                    gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (window->destroyed_ || !window->hooks_.on_message || value == nullptr) return TRUE;
  PageReply answer(reply, jsc_value_get_context(value));
  // The bridge sends only text; anything else leaves the promise to settle empty.
  if (!jsc_value_is_string(value)) return TRUE;
  Chars text(jsc_value_to_string(value));
  if (text) {
    // The reply is moved, so the receiver of the hook decides how long it lives and may answer
    // after this handler has returned.
    window->hooks_.on_message(window->config_.label, std::string(text.get()), std::move(answer));
  }
  return TRUE;
}
#endif

}  // namespace olvy_os::shell::gtk
