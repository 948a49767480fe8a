/*
 * Hands the pane's URL to the machine's opener and turns a failure into one sentence that carries
 * the opener's own error text.
 */
#include "local/screen/settings.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::screen {

std::expected<void, std::string> local_open_accessibility_settings(const command::App& app) {
  if (auto opened = app.machine().opener.open(accessibility_pane); !opened) {
    return std::unexpected(fmt::format("Could not open System Settings: {}", opened.error()));
  }
  return {};
}

}  // namespace olvy_os::local::screen
