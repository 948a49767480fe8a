#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "shell/menu.hpp"

// Draws the application menu as a GTK menu bar. Included by *.gtk.cpp only.
namespace olvy_os::shell::gtk {

// What the items of one window's menu bar do: the program's own items report
// their id; the standard items report their role, to be done for that window.
struct MenuActions {
  std::function<void(std::string_view id)> on_item;
  std::function<void(std::string_view role)> on_standard;
};

// A new (floating) menu bar for `menu`, its shortcuts added to `accelerators`.
// Items whose shortcut cannot be read are shown without one.
GtkWidget* build_menu_bar(const Menu& menu, GtkAccelGroup* accelerators,
                          std::shared_ptr<const MenuActions> actions);

// The item reached by following `labels` from the bar ("View", "Zoom", "75%"),
// or null.
GtkMenuItem* find_menu_item(GtkWidget* menu_bar, const std::vector<std::string>& labels);

// The platform label and shortcut of a standard item's role.
std::string_view standard_label(std::string_view role);
std::string_view standard_shortcut(std::string_view role);

}  // namespace olvy_os::shell::gtk
