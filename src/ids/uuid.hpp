#pragma once

#include <string>

namespace olvy_os::ids {

// A random (version 4) UUID in lower-case hyphenated form, 36 characters,
// from the system's secure random source.
std::string new_uuid_v4();

}  // namespace olvy_os::ids
