/*
 * Hands an event and its payload to the shell, moving both.
 */
#include "command/app.hpp"

#include "shell/shell.hpp"

namespace olvy_os::command {

void App::emit(std::string event, nlohmann::ordered_json payload) const {
  shell_.emit(std::move(event), std::move(payload));
}

}  // namespace olvy_os::command
