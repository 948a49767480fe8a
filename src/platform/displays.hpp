#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "platform/geometry.hpp"

namespace olvy_os::platform {

using DisplayId = std::uint32_t;

// The window server's view of the attached displays, read afresh on every call.
class Displays {
 public:
  virtual ~Displays() = default;

  // On success: the ids of at most `capacity` active displays in the system's
  // own order (not sorted; possibly empty). On failure: the system's numeric
  // error code. Any thread.
  virtual std::expected<std::vector<DisplayId>, int> active_display_ids(std::size_t capacity) = 0;

  // The id of the main display, or 0 when the system reports none. Any thread.
  virtual DisplayId main_display_id() = 0;

  // The display's bounds in global points; the zero rectangle for an id that is
  // not attached. Any thread.
  virtual Rect display_bounds(DisplayId id) = 0;
};

}  // namespace olvy_os::platform
