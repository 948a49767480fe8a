#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "command/app.hpp"
#include "shell/shell.hpp"

namespace olvy_os::main {

using command::App;

// The start line, "Olvy OS v{version} starting ({os} {arch})".
std::string start_line();

// The last line of the exit handler.
inline constexpr std::string_view exit_line = "App exiting — all sessions cleaned up";

// The settings files that older builds kept in the workspace's ".config"
// folder, moved into the secure store in this order.
inline constexpr const char* moved_settings_files[] = {"workspace.json", "kesh_apps.json"};

// Moves each of moved_settings_files from `from` into `to` (created 0700 when
// missing) unless the two name the same folder. A name is moved only when it
// is in `from` and not yet in `to`: the bytes go to a temporary file in `to`,
// are read back and compared, the copy is renamed into place without
// replacing anything, and only then is the old file deleted. A move that a
// crash interrupted is finished or undone on the next call: a leftover
// temporary file is removed, and an old file whose bytes equal the moved one
// is deleted. Every failure leaves the old file in place; nothing is reported.
void migrate_store_files(const std::filesystem::path& from, const std::filesystem::path& to);

// The same for the workspace root's ".config" and the secure store.
void migrate_store_files();

// Runs once when the event loop starts, before any page call is answered:
// the start line, the settings move, the workspace, the set-up flag the
// consent cards wait for, the browser pairing, the knowledge and skills folders,
// the sweep of stray Claude Code processes and the menu. Only the menu can
// fail it.
std::expected<void, std::string> app_setup(App& app);

// Closing or destroying the main window ends the screen-watching session;
// other windows (sign-in, chat, detached panels) leave it running.
void handle_window_event(App& app, std::string_view label, shell::WindowEvent event);

// On exit: ends the watch session, ends every pooled Claude Code process on
// the runtime while this (main) thread waits, then logs the exit line.
void handle_run_event(App& app, shell::RunEvent event);

}  // namespace olvy_os::main
