#pragma once

#include <string>
#include <string_view>
#include <vector>

// Unicode text helpers shared by every module that matches user-typed names
// (monitors, applications). Input is UTF-8; an ill-formed sequence counts as
// U+FFFD wherever characters are inspected.
namespace olvy_os::text {

// Full Unicode lower-casing with the root locale, so it does not depend on the
// user's language: "ÀPPLE" becomes "àpple" and "İ" becomes "i̇" (two code points).
std::string to_lower(std::string_view utf8);

// The text without Unicode White_Space characters at either end.
std::string_view trim(std::string_view utf8);

// The runs of non-white-space characters, in order; empty for a blank text.
std::vector<std::string_view> split_whitespace(std::string_view utf8);

// Conversions between UTF-8 and UTF-16; ill-formed input becomes U+FFFD.
std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);

// The number of Unicode code points (an ill-formed byte counts as one).
std::size_t code_point_count(std::string_view utf8);

}  // namespace olvy_os::text
