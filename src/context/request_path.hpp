#pragma once

#include <string>
#include <string_view>

namespace olvy_os::context::request_path {

// Replaces every "%XX" (two hexadecimal digits) with its byte; a "%" not
// followed by two hexadecimal digits stays as it is. "+" stays "+".
std::string percent_decode(std::string_view text);

// `bytes` as valid UTF-8: each ill-formed sequence (its maximal subpart) becomes
// one U+FFFD, as browsers decode.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace olvy_os::context::request_path
