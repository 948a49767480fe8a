#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "command/app.hpp"
#include "shell/menu.hpp"

// The application menu: what it holds and what its own items do. The shell
// draws it (a menu bar in every window here) and handles the standard items
// itself; the items with an id come back to handle_menu_event.
namespace olvy_os::main {

using command::App;

// One preset of View > Zoom: the item's id, its label and the factor sent to
// the page as text.
struct ZoomPreset {
  std::string_view id;
  std::string_view label;
  std::string_view factor;
};

inline constexpr std::array<ZoomPreset, 9> zoom_presets{{
    {"zoom_50", "50%", "0.5"},
    {"zoom_75", "75%", "0.75"},
    {"zoom_90", "90%", "0.9"},
    {"zoom_100", "100%", "1.0"},
    {"zoom_110", "110%", "1.1"},
    {"zoom_125", "125%", "1.25"},
    {"zoom_150", "150%", "1.5"},
    {"zoom_175", "175%", "1.75"},
    {"zoom_200", "200%", "2.0"},
}};

// The vendor's support page, opened by Help > Olvy OS Support.
inline constexpr std::string_view support_page = "https://vezira.app/support";

// The six submenus in order: "Olvy OS", "File", "Edit", "View", "Window", "Help".
shell::Menu build_app_menu();

// Acts on a chosen item by id, on the main thread. Unknown ids (the standard
// items) do nothing; failures are dropped silently.
void handle_menu_event(App& app, std::string_view id);

// Builds the menu and sets it as the application menu with handle_menu_event
// as its handler. The last step of the set-up.
std::expected<void, std::string> install_app_menu(App& app);

}  // namespace olvy_os::main
