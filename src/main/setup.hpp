#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "main/app.hpp"
#include "shell/shell.hpp"

namespace olvy_os::main {

// The start line, "Olvy OS v{version} starting ({os} {arch})".
std::string start_line();

// Runs once when the event loop starts, before any page call is answered.
std::expected<void, std::string> app_setup(App& app);

// Every window's close request and destruction.
void handle_window_event(App& app, std::string_view label, shell::WindowEvent event);

// The exit of the event loop.
void handle_run_event(App& app, shell::RunEvent event);

}  // namespace olvy_os::main
