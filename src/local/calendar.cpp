#include "local/calendar.hpp"

#include "text/ascii.hpp"

namespace olvy_os::local::calendar {

void calendar_request(platform::Permissions& permissions) {
  permissions.request_calendar_access();
}

void request_if_calendar(platform::Permissions& permissions, std::string_view bundle_id) {
  if (!text::equals_ignoring_ascii_case(bundle_id, calendar_bundle_id)) return;
  if (permissions.calendar_status() != platform::authorization::not_determined) return;
  calendar_request(permissions);
}

}  // namespace olvy_os::local::calendar
