/*
 * Turns the menu description into GTK widgets and reports chosen items back to the program.
 * build_menu_bar hands each top-level entry to build_item, which calls build_menu for a submenu
 * and is called by it again for the children. Plain and standard items carry a heap-allocated link
 * with their id or role and a share of the callbacks; a click or a shortcut emits the "activate"
 * signal, and on_activate passes the link's value on. find_menu_item walks the finished widgets,
 * so it matches labels as shown, defaults included.
 */
#include "shell/gtk_menu.gtk.hpp"

#include <array>
#include <utility>

#include "log/log.hpp"
#include "shell/accelerator.hpp"

namespace olvy_os::shell::gtk {
namespace {

constexpr std::string_view log_target = "olvy_os::shell::gtk_menu";

struct StandardItem {
  std::string_view role;
  std::string_view label;
  std::string_view shortcut;
};

// Fallback label and shortcut for each role, used where an entry leaves its own empty. An empty
// shortcut here means that none is added.
constexpr std::array<StandardItem, 10> standard_items{{
    {"quit", "Quit", "CmdOrCtrl+Q"},
    {"close_window", "Close Window", "CmdOrCtrl+W"},
    {"undo", "Undo", "CmdOrCtrl+Z"},
    {"redo", "Redo", "CmdOrCtrl+Shift+Z"},
    {"cut", "Cut", "CmdOrCtrl+X"},
    {"copy", "Copy", "CmdOrCtrl+C"},
    {"paste", "Paste", "CmdOrCtrl+V"},
    {"select_all", "Select All", "CmdOrCtrl+A"},
    {"minimize", "Minimize", "CmdOrCtrl+M"},
    {"bring_all_to_front", "Bring All to Front", ""},
}};

// One item's link back to the program, freed with the signal connection.
struct ItemLink {
  // Shared, so the callbacks live as long as any item's connection does, even after the caller of
  // build_menu_bar drops its own pointer.
  std::shared_ptr<const MenuActions> actions;
  std::string value;  // the id, or the role of a standard item
  bool standard = false;
};

// A callback that is not set makes the choice do nothing; calling an empty std::function would
// throw.
void on_activate(GtkMenuItem* /*item*/, gpointer data) {
  auto* link = static_cast<ItemLink*>(data);
  if (link->standard) {
    if (link->actions->on_standard) link->actions->on_standard(link->value);
  } else if (link->actions->on_item) {
    link->actions->on_item(link->value);
  }
}

// GLib calls this when the connection's closure goes away, at the latest with the item itself. It
// is the one place where a link is deleted.
void free_link(gpointer data, GClosure* /*closure*/) {
  delete static_cast<ItemLink*>(data);
}

// The shortcut is read in two steps: gtk_accelerator rewrites it as GTK's text, and GTK parses
// that into a key and modifiers. A failure in either is logged and leaves the item usable.
void add_shortcut(GtkWidget* item, GtkAccelGroup* accelerators, std::string_view shortcut) {
  if (shortcut.empty()) return;
  auto text = gtk_accelerator(shortcut);
  if (!text) {
    log::warn(log_target, text.error());
    return;
  }
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(text->c_str(), &key, &modifiers);
  // A zero key is how gtk_accelerator_parse reports text it cannot read.
  if (key == 0) {
    log::warn(log_target, "GTK could not read the shortcut " + *text + ".");
    return;
  }
  gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
}

// Widgets made here go straight into their container, which owns them.
GtkWidget* build_menu(const std::vector<MenuItem>& items, GtkAccelGroup* accelerators,
                      const std::shared_ptr<const MenuActions>& actions);

GtkWidget* build_item(const MenuItem& entry, GtkAccelGroup* accelerators,
                      const std::shared_ptr<const MenuActions>& actions) {
  switch (entry.kind) {
    case MenuItem::Kind::separator:
      return gtk_separator_menu_item_new();
    case MenuItem::Kind::submenu: {
      GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item),
                                build_menu(entry.children, accelerators, actions));
      return item;
    }
    case MenuItem::Kind::standard:
    case MenuItem::Kind::item: {
      bool standard = entry.kind == MenuItem::Kind::standard;
      std::string label =
          entry.label.empty() && standard ? std::string(standard_label(entry.role)) : entry.label;
      GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
      // An entry's own shortcut wins over the one of its role; a plain item without a shortcut
      // gets none.
      add_shortcut(item, accelerators,
                   standard && entry.accelerator.empty() ? standard_shortcut(entry.role)
                                                         : std::string_view(entry.accelerator));
      // The id or role is copied, so the link does not depend on the Menu after the bar is built.
      auto* link = new ItemLink{actions, standard ? entry.role : entry.id, standard};
      g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), link, free_link,
                            GConnectFlags{});
      return item;
    }
  }
  return gtk_separator_menu_item_new();
}

GtkWidget* build_menu(const std::vector<MenuItem>& items, GtkAccelGroup* accelerators,
                      const std::shared_ptr<const MenuActions>& actions) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
  for (const auto& entry : items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(entry, accelerators, actions));
  }
  return menu;
}

}  // namespace

std::string_view standard_label(std::string_view role) {
  for (const auto& item : standard_items) {
    if (item.role == role) return item.label;
  }
  // An unknown role serves as its own label. The result then points into the caller's text and
  // lasts only as long as that does.
  return role;
}

std::string_view standard_shortcut(std::string_view role) {
  for (const auto& item : standard_items) {
    if (item.role == role) return item.shortcut;
  }
  return {};
}

GtkWidget* build_menu_bar(const Menu& menu, GtkAccelGroup* accelerators,
                          std::shared_ptr<const MenuActions> actions) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu.submenus) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_item(submenu, accelerators, actions));
  }
  return bar;
}

GtkMenuItem* find_menu_item(GtkWidget* menu_bar, const std::vector<std::string>& labels) {
  GtkWidget* shell = menu_bar;
  GtkMenuItem* found = nullptr;
  for (const auto& label : labels) {
    if (shell == nullptr || !GTK_IS_MENU_SHELL(shell)) return nullptr;
    found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr; node = node->next) {
      auto* item = GTK_MENU_ITEM(node->data);
      const char* text = gtk_menu_item_get_label(item);
      if (text != nullptr && label == text) {
        found = item;
        break;
      }
    }
    g_list_free(children);
    if (found == nullptr) return nullptr;
    // Null for an item without a submenu: the walk ends well if this was the last label, and a
    // further label makes the next round return null. An empty list of labels finds nothing.
    shell = gtk_menu_item_get_submenu(found);
  }
  return found;
}

}  // namespace olvy_os::shell::gtk
