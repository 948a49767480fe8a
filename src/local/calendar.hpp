#pragma once

#include <string_view>

#include "platform/permissions.hpp"

// Calendar access for the system calendar application.
namespace olvy_os::local::calendar {

inline constexpr std::string_view calendar_bundle_id = "com.apple.iCal";

// Starts the system's request for calendar-event access and returns without
// waiting for the answer. Any thread.
void calendar_request(platform::Permissions& permissions);

// The hook after an application grant: when the grant is for the system
// calendar (bundle identifier compared ignoring ASCII case) and calendar
// access is not yet determined, asks for it, once. Any thread.
void request_if_calendar(platform::Permissions& permissions, std::string_view bundle_id);

}  // namespace olvy_os::local::calendar
