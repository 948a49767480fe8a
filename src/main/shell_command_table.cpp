#include "main/shell_command_table.hpp"

#include <cstdint>

#include "command/builder.hpp"
#include "facilities/commands.hpp"
#include "facilities/window_commands.hpp"
#include "updater/commands.hpp"
#include "workspace/open_dialog.hpp"

namespace olvy_os::main {
namespace {

using command::Command;
using command::command;
using command::Mode;

constexpr Mode sync = Mode::sync;
constexpr Mode blocking = Mode::blocking;
constexpr Mode waits = Mode::blocking;  // blocking, and it may wait for the user

// One row per shell command a page may call: the name as the page sends it,
// where it runs, and its argument keys in reading order. A name the access
// list grants but that has no row here answers that it is not available.
// clang-format off
const Command shell_commands[] = {
    command<&facilities::commands::app_version>("plugin:app|version", sync),
    command<&facilities::commands::process_restart>("plugin:process|restart", sync),
    command<&facilities::commands::resources_close>("plugin:resources|close", sync, "rid"),
    command<&updater::commands::check>("plugin:updater|check", blocking, "headers"),
    command<&updater::commands::download_and_install>("plugin:updater|download_and_install", blocking, "rid"),
    command<&facilities::commands::set_webview_zoom>("plugin:webview|set_webview_zoom", sync, "value"),
    command<&facilities::commands::scale_factor>("plugin:window|scale_factor", sync),
    command<&facilities::commands::shell_open>("plugin:shell|open", sync, "path"),
    command<&facilities::commands::create_webview_window>("plugin:webview|create_webview_window", sync, "options"),
    command<&facilities::commands::window_destroy>("plugin:window|destroy", sync, "label"),
    command<&facilities::commands::window_close>("plugin:window|close", sync, "label"),
    command<&facilities::commands::outer_position>("plugin:window|outer_position", sync, "label"),
    command<&facilities::commands::outer_size>("plugin:window|outer_size", sync, "label"),
    command<&facilities::commands::window_title>("plugin:window|title", sync, "label"),
    command<&facilities::commands::set_window_title>("plugin:window|set_title", sync, "title", "label"),
    command<&facilities::commands::get_all_windows>("plugin:window|get_all_windows", sync),
    command<&facilities::commands::emit_to>("plugin:event|emit_to", sync, "target", "event", "payload"),
    command<&facilities::commands::event_listen>("plugin:event|listen", sync, "event"),
    command<&workspace::commands::dialog_open>("plugin:dialog|open", waits, "multiple", "filters", "title"),
};
// clang-format on

}  // namespace

std::span<const Command> shell_command_table() {
  return shell_commands;
}

const Command* find_shell_command(std::string_view name) {
  for (const auto& row : shell_commands) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace olvy_os::main
