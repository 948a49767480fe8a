#pragma once

#include <string>
#include <string_view>

// ASCII-only rules, for identifiers that the system compares that way
// (bundle identifiers, signing teams) and for tool output read as plain text.
// Bytes outside A–Z are left alone.
namespace olvy_os::text {

std::string ascii_lower(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The text without ASCII white space (space, tab, CR, LF, VT, FF) at either end.
std::string_view trim_ascii_space(std::string_view text);

}  // namespace olvy_os::text
