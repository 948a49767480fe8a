#pragma once

#include <expected>
#include <string>

#include "main/app.hpp"

namespace olvy_os::main {

// Builds the application menu, sets it on the shell and installs its item
// handler. The last step of the set-up; its error fails the set-up.
std::expected<void, std::string> install_app_menu(App& app);

}  // namespace olvy_os::main
