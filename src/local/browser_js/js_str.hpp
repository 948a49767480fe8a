#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace olvy_os::local::browser_js {

// The text as a JSON string literal, which is also a JavaScript string literal:
// a quote, a backslash and the control characters below U+0020 are escaped,
// every other byte (U+007F, "/", U+2028, U+2029, non-ASCII) is copied as is.
// Arguments reach page scripts only this way, never as source.
std::string js_str(std::string_view text);
// The same literal, appended to `out`.
void append_js_str(std::string& out, std::string_view text);

// An optional text argument: its literal, or the bare word null when absent.
std::string js_str_or_null(std::optional<std::string_view> text);

}  // namespace olvy_os::local::browser_js
