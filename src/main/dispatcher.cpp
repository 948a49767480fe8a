/*
 * Takes each call a page makes, decides whether that page may make it, and runs the matching row.
 * Names starting with "plugin:" go through the access list and the shell command table; the others
 * go through the program's own table and an origin and window check. On both paths the answer is
 * wrapped first, so a refusal and a handler's result reach the page the same way.
 */
#include "main/dispatcher.hpp"

#include <atomic>
#include <memory>

#include <fmt/format.h>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "context/origin.hpp"
#include "main/command_table.hpp"
#include "main/shell_command_table.hpp"

namespace olvy_os::main {

Answer answer_once(shell::Shell& shell, std::function<void(CommandResult)> deliver) {
  // Shared by all copies of the returned answer, so they obey one flag. The shell is held by
  // reference only and must outlive them.
  struct State {
    std::atomic<bool> answered{false};
    std::function<void(CommandResult)> deliver;
  };
  auto state = std::make_shared<State>();
  state->deliver = std::move(deliver);
  return [&shell, state](CommandResult result) {
    // exchange returns the old value: the first answer sees false and goes on, later ones see true
    // and are dropped.
    if (state->answered.exchange(true)) return;
    if (shell.on_main_thread()) {
      state->deliver(std::move(result));
    } else {
      shell.post(
          [state, result = std::move(result)]() mutable { state->deliver(std::move(result)); });
    }
  };
}

bool caller_may_call_commands(const Caller& caller) {
  if (caller.origin != context::app_origin) return false;
  return context::is_app_window(caller.window_label);
}

bool dispatch_command(App& app, shell::PageCall& call) {
  // Looked up before call.answer is moved from, because handle_page_call still needs it when this
  // returns false.
  const command::Command* command = find_command(call.name);
  if (command == nullptr) return false;
  Caller caller{call.window_label, call.origin};
  Answer answer = answer_once(app.shell(), std::move(call.answer));
  if (!caller_may_call_commands(caller)) {
    // Sign-in windows show third-party pages; no page but the app's own may
    // reach the machine.
    answer(std::unexpected(
        fmt::format("The command {} can only be called from Olvy OS's own pages.", command->name)));
    return true;
  }
  command->run(*command, command::CommandContext{app, command->name, std::move(caller)}, call.args,
               std::move(answer));
  return true;
}

void dispatch_shell_command(App& app, shell::PageCall& call) {
  Answer answer = answer_once(app.shell(), std::move(call.answer));
  // Checked before the table lookup, so a page without the grant gets the same refusal whether or
  // not the command exists.
  if (!context::is_plugin_command_allowed(app.context(), call.name, call.window_label,
                                          call.origin)) {
    answer(
        std::unexpected(fmt::format("Shell command {} is not allowed from this page.", call.name)));
    return;
  }
  const command::Command* command = find_shell_command(call.name);
  if (command == nullptr) {
    answer(std::unexpected(fmt::format("Shell command {} is not available here.", call.name)));
    return;
  }
  Caller caller{call.window_label, call.origin};
  command->run(*command, command::CommandContext{app, command->name, std::move(caller)}, call.args,
               std::move(answer));
}

void handle_page_call(App& app, shell::PageCall call) {
  if (call.name.starts_with("plugin:")) {
    dispatch_shell_command(app, call);
    return;
  }
  if (dispatch_command(app, call)) return;
  call.answer(std::unexpected(fmt::format("Command {} not found", call.name)));
}

}  // namespace olvy_os::main
