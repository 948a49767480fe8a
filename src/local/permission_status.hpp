#pragma once

#include <optional>

#include "platform/permissions.hpp"

namespace olvy_os::local {

// A system authorization status as the interface reads it: authorized is
// true, not yet asked is null, anything else (restricted, denied, write-only)
// is false.
inline std::optional<bool> permission_answer(int status) {
  if (status == olvy_os::platform::authorization::authorized) return true;
  if (status == olvy_os::platform::authorization::not_determined) return std::nullopt;
  return false;
}

}  // namespace olvy_os::local
