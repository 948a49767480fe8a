/*
 * Builds the fixed list of plug-in commands that pages are granted and decides whether one call is
 * covered by such a list. The grants are kept as groups of short names, which
 * default_access_list() joins into full "plugin:group|command" strings and sorts.
 * is_plugin_command_allowed() then searches that sorted list, so a list built any other way must
 * be sorted too. The two share no state: the list travels through the caller.
 */
#include "context/access.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace olvy_os::context::access {
namespace {

// Holds views, not copies, so the names must outlive the group; the string literals used below
// last for the whole run.
struct Group {
  std::string_view name;
  std::vector<std::string_view> commands;
};

// The shell's page-facing plug-in commands. File system, log and window-state
// plug-ins are deliberately absent: pages reach files through the program's
// own commands, which check paths.
std::vector<Group> granted_groups() {
  // A command left out here is refused, since the lookup has no wildcard for commands. The order
  // of the entries is free because the joined names are sorted later, but the total of 117 is also
  // stated in the header and changes with this table.
  return {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "shell_version", "supports_multiple_windows", "version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"process", {"restart"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview",
       {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "set_webview_zoom",
        "webview_position", "webview_size"}},
      {"window",
       {"activity_name",
        "available_monitors",
        "center",
        "close",
        "create",
        "current_monitor",
        "cursor_position",
        "destroy",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "maximize",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "set_focus",
        "set_fullscreen",
        "set_position",
        "set_size",
        "set_title",
        "show",
        "start_dragging",
        "start_resize_dragging",
        "theme",
        "title",
        "unmaximize"}},
  };
}

// The patterns are constants; checking them here turns a typo into a build
// failure instead of a window that silently loses its shell access.
constexpr std::array<std::string_view, 3> window_patterns = {"main", "detached-*", "oauth-*"};
static_assert(matches_pattern(window_patterns[0], "main"));
static_assert(!matches_pattern(window_patterns[0], "Main"));
// The first nine characters match one by one, then "*" takes the remaining "chat-olvy". A label of
// just "detached-" would match as well, because "*" may stand for nothing, while "detached" would
// not.
static_assert(matches_pattern(window_patterns[1], "detached-chat-olvy"));
static_assert(matches_pattern(window_patterns[2], "oauth-gmail-1700000000000"));

}  // namespace

AccessList default_access_list() {
  AccessList list;
  list.window_patterns.assign(window_patterns.begin(), window_patterns.end());
  list.local_origin_only = true;
  for (const auto& group : granted_groups()) {
    for (auto command : group.commands) {
      // Group "dialog" with command "open" becomes "plugin:dialog|open", the form in which a call
      // must name it.
      list.commands.push_back(fmt::format("plugin:{}|{}", group.name, command));
    }
  }
  // The binary search in is_plugin_command_allowed() relies on this order; without it, a granted
  // command could be missed and refused.
  std::ranges::sort(list.commands);
  return list;
}

bool is_plugin_command_allowed(const AccessList& list, std::string_view command,
                               std::string_view window_label, bool origin_is_local) {
  if (list.local_origin_only && !origin_is_local) return false;
  // The whole name must be equal, case included, so a bare "open" finds nothing. The transparent
  // std::less<> compares the stored strings with the view directly, without building a temporary
  // string.
  if (!std::ranges::binary_search(list.commands, command, std::less<>{})) return false;
  // One matching pattern is enough, and an empty pattern list refuses every window.
  return std::ranges::any_of(list.window_patterns, [&](const std::string& pattern) {
    return matches_pattern(pattern, window_label);
  });
}

}  // namespace olvy_os::context::access
