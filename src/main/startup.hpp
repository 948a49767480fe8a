#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "command/app.hpp"
#include "main/single_instance.hpp"
#include "shell/shell.hpp"

namespace olvy_os::main {

using command::App;

// The shell facilities in the order they are registered.
inline constexpr shell::Facility facility_order[] = {
    shell::Facility::logging, shell::Facility::single_instance, shell::Facility::opener,
    shell::Facility::dialogs, shell::Facility::file_system,     shell::Facility::updater,
    shell::Facility::process, shell::Facility::window_state,
};

// The stack size of the thread that builds the application context.
inline constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

// Runs `work` on a new thread with an 8 MiB stack and waits for it. Fails only
// when the thread cannot be made.
std::expected<void, std::string> run_on_large_stack(std::function<void()> work);

// The host from start to exit on `shell`: the facilities in order, the
// single-instance hand-off, the handlers, the application context built on its
// own thread, the main window, the set-up step and the event loop. Returns the
// process's exit status (0 at once when a running instance took this launch;
// 101 when the context or the application cannot be built). The run reaches
// the cloud at `cloud_url` (the build's default when empty).
int run_host(shell::Shell& shell, const Launch& self, std::string cloud_url = {});

// Installs the page-call, window-event and run-event handlers on the shell.
void install_handlers(App& app);

// A later launch of the program: brings "main" back and gives it the focus.
void handle_second_launch(App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace olvy_os::main
