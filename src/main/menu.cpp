/*
 * Builds the application menu and acts on the items picked from it. install_app_menu gives the
 * shell both the menu and a callback, which passes the picked item's id to handle_menu_event. Ids
 * are the only link between the two halves, so an id changed in one must be changed in the other.
 * Settings and zoom become events for the pages, while window items act on the main window
 * directly.
 */
#include "main/menu.hpp"

#include <utility>
#include <vector>

#include "command/host_events.hpp"
#include "context/identity.hpp"
#include "shell/shell.hpp"

namespace olvy_os::main {
namespace {

using shell::MenuItem;

MenuItem own(std::string id, std::string label, std::string accelerator = {}) {
  // Fields are filled by position: kind, id, label, accelerator, role, children. The helpers here
  // differ only in which of them they leave empty.
  return MenuItem{
      MenuItem::Kind::item, std::move(id), std::move(label), std::move(accelerator), {}, {}};
}

// The platform's own item; an empty label means the platform's label.
MenuItem standard(std::string role, std::string label = {}) {
  return MenuItem{MenuItem::Kind::standard, {}, std::move(label), {}, std::move(role), {}};
}

MenuItem separator() {
  return MenuItem{MenuItem::Kind::separator, {}, {}, {}, {}, {}};
}

MenuItem submenu(std::string label, std::vector<MenuItem> children) {
  return MenuItem{MenuItem::Kind::submenu, {}, std::move(label), {}, {}, std::move(children)};
}

void emit_string(App& app, std::string event, std::string_view text) {
  app.emit(std::move(event), nlohmann::ordered_json(std::string(text)));
}

}  // namespace

shell::Menu build_app_menu() {
  std::vector<MenuItem> zoom;
  // The handler walks the same zoom_presets, so a new preset appears in the menu and works without
  // further changes.
  for (const auto& preset : zoom_presets)
    zoom.push_back(own(std::string(preset.id), std::string(preset.label)));
  zoom.push_back(separator());
  zoom.push_back(own("zoom_reset", "Reset Zoom", "CmdOrCtrl+0"));

  const std::string product(context::product_name);
  shell::Menu menu;
  menu.submenus = {
      submenu(product, {own("settings", "Settings\u2026", "CmdOrCtrl+,"), separator(),
                        standard("quit", "Quit " + product)}),
      submenu("File", {standard("close_window", "Close Window")}),
      submenu("Edit", {standard("undo"), standard("redo"), separator(), standard("cut"),
                       standard("copy"), standard("paste"), standard("select_all")}),
      submenu("View", {submenu("Zoom", std::move(zoom)), separator(),
                       own("toggle_fullscreen", "Toggle Fullscreen", "CmdOrCtrl+Shift+F")}),
      submenu("Window", {standard("minimize"), own("zoom_window", "Zoom"), separator(),
                         standard("bring_all_to_front")}),
      submenu("Help", {own("help_support", product + " Support")}),
  };
  return menu;
}

void handle_menu_event(App& app, std::string_view id) {
  if (id == "settings") {
    emit_string(app, std::string(command::host_events::menu_navigate), "settings");
    return;
  }
  if (id == "zoom_reset") {
    // Sent as the text "1.0", not as a number, in the same form as the preset factors.
    emit_string(app, std::string(command::host_events::menu_zoom), "1.0");
    return;
  }
  for (const auto& preset : zoom_presets) {
    if (id == preset.id) {
      emit_string(app, std::string(command::host_events::menu_zoom), preset.factor);
      return;
    }
  }
  if (id == "zoom_window") {
    // The main window may be absent, in which case the pick does nothing.
    if (auto* main = app.shell().window(context::main_window_label)) {
      if (main->is_maximized())
        main->unmaximize();
      else
        main->maximize();
    }
    return;
  }
  if (id == "toggle_fullscreen") {
    if (auto* main = app.shell().window(context::main_window_label)) {
      main->set_fullscreen(!main->is_fullscreen());
    }
    return;
  }
  // An id that matches no branch falls through and is ignored.
  if (id == "help_support") {
    // Opened detached by the shell; a failure here changes nothing for the user.
    (void)app.shell().open(support_page);
  }
}

std::expected<void, std::string> install_app_menu(App& app) {
  // The callback keeps a reference to app, so app must live as long as the shell can report menu
  // picks.
  return app.shell().set_menu(build_app_menu(),
                              [&app](std::string_view id) { handle_menu_event(app, id); });
}

}  // namespace olvy_os::main
