/*
 * Asks for the microphone or opens its settings pane, and turns the system's status or the
 * opener's error into an answer for the caller.
 */
#include "local/mic.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/permission_status.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::mic {

std::optional<bool> microphone_request(olvy_os::platform::Permissions& permissions) {
  permissions.request_microphone_access();
  return permission_answer(permissions.microphone_status());
}

std::expected<void, std::string> local_open_microphone_settings(const command::App& app) {
  // Success says nothing about what the user then changes there.
  if (auto opened = app.machine().opener.open(microphone_pane); !opened) {
    return std::unexpected(fmt::format("Could not open System Settings: {}", opened.error()));
  }
  return {};
}

}  // namespace olvy_os::local::mic
