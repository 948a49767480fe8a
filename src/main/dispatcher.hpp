#pragma once

#include <string_view>

#include "command/context.hpp"
#include "command/row.hpp"
#include "shell/shell.hpp"

namespace olvy_os::main {

using command::Answer;
using command::App;
using command::Caller;
using command::CommandResult;

// Wraps `deliver` so that it runs at most once and always on the main thread,
// whichever thread answers.
Answer answer_once(shell::Shell& shell, std::function<void(CommandResult)> deliver);

// True when the page may call the program's own commands: a page of the
// app's own origin in the window "main" or a "detached-*" window.
bool caller_may_call_commands(const Caller& caller);

// The single entry for the program's commands, on the main thread. Returns
// false, leaving the call untouched, when the name is not a command;
// otherwise the call is answered exactly once (now for a sync command, when
// its task ends for an async one).
bool dispatch_command(App& app, shell::PageCall& call);

// A shell command ("plugin:<group>|<name>"): refused unless the access list
// grants it to the caller's window and origin; then run from the shell command
// table, or answered that it is not available here. Answered exactly once.
void dispatch_shell_command(App& app, shell::PageCall& call);

// Everything a page calls: shell facility commands ("plugin:..."), the
// program's commands, and "Command {} not found" for the rest.
void handle_page_call(App& app, shell::PageCall call);

}  // namespace olvy_os::main
