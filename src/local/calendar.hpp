#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/permissions.hpp"

namespace olvy_os::command {
class App;
}

// Calendar access for the system calendar application.
namespace olvy_os::local::calendar {

inline constexpr std::string_view calendar_bundle_id = "com.apple.iCal";
inline constexpr std::string_view calendar_pane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Calendars";

// Starts the system's request for calendar-event access and returns without
// waiting for the answer. Any thread.
void calendar_request(olvy_os::platform::Permissions& permissions);

// The hook after an application grant: when the grant is for the system
// calendar (bundle identifier compared ignoring ASCII case) and calendar
// access is not yet determined, asks for it, once. Any thread.
void request_if_calendar(olvy_os::platform::Permissions& permissions, std::string_view bundle_id);

// Opens the Calendars pane of System Settings. Waits for the opener tool: not
// on the main thread.
std::expected<void, std::string> local_open_calendar_settings(const command::App& app);

}  // namespace olvy_os::local::calendar
