#pragma once

#include <string>
#include <string_view>

// ASCII-only case rules, for identifiers that the system compares that way
// (bundle identifiers, signing teams). Bytes outside A–Z are left alone.
namespace olvy_os::text {

std::string ascii_lower(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace olvy_os::text
