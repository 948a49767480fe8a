/*
 * Raises the system's calendar question after a matching application grant, and opens the settings
 * pane where the answer can be changed.
 */
#include "local/calendar.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "platform/services.hpp"
#include "text/ascii.hpp"

namespace olvy_os::local::calendar {

void calendar_request(olvy_os::platform::Permissions& permissions) {
  permissions.request_calendar_access();
}

void request_if_calendar(olvy_os::platform::Permissions& permissions, std::string_view bundle_id) {
  if (!text::equals_ignoring_ascii_case(bundle_id, calendar_bundle_id)) return;
  // Once the question has been answered the status is no longer not_determined, so a later grant
  // of the same application does not ask again.
  if (permissions.calendar_status() != olvy_os::platform::authorization::not_determined) return;
  calendar_request(permissions);
}

std::expected<void, std::string> local_open_calendar_settings(const command::App& app) {
  if (auto opened = app.machine().opener.open(calendar_pane); !opened) {
    return std::unexpected(fmt::format("Could not open System Settings: {}", opened.error()));
  }
  return {};
}

}  // namespace olvy_os::local::calendar
