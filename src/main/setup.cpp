#include "main/setup.hpp"

#include <fmt/format.h>

#include "context/identity.hpp"
#include "log/log.hpp"
#include "main/menu.hpp"

namespace olvy_os::main {

std::string start_line() {
  return fmt::format("{} v{} starting (linux {})", context::product_name, OLVY_VERSION, OLVY_ARCH);
}

std::expected<void, std::string> app_setup(App& app) {
  log::info("app", start_line());
  return install_app_menu(app);
}

void handle_window_event(App& /*app*/, std::string_view /*label*/, shell::WindowEvent /*event*/) {}

void handle_run_event(App& /*app*/, shell::RunEvent event) {
  if (event != shell::RunEvent::exit) return;
  log::info("app", "App exiting — all sessions cleaned up");
}

}  // namespace olvy_os::main
