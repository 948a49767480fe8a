/*
 * Turns mouse event types and modifier bit masks into fixed names; the returned views point at
 * string literals, so they stay valid for the whole run.
 */
#include "platform/input_posting.hpp"

namespace olvy_os::platform {

std::string_view mouse_event_name(MouseEventType type) {
  switch (type) {
    case MouseEventType::left_down:
      return "left_down";
    case MouseEventType::left_up:
      return "left_up";
    case MouseEventType::right_down:
      return "right_down";
    case MouseEventType::right_up:
      return "right_up";
    case MouseEventType::moved:
      return "moved";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

std::vector<std::string_view> modifier_names(std::uint64_t flags) {
  std::vector<std::string_view> names;
  // Bits outside these four are ignored: 0x0012'0000 gives command, then shift.
  if (flags & modifier::command) names.push_back("command");
  if (flags & modifier::shift) names.push_back("shift");
  if (flags & modifier::option) names.push_back("option");
  if (flags & modifier::control) names.push_back("control");
  return names;
}

}  // namespace olvy_os::platform
