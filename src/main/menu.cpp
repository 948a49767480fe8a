#include "main/menu.hpp"

namespace olvy_os::main {

std::expected<void, std::string> install_app_menu(App& /*app*/) {
  return {};
}

}  // namespace olvy_os::main
