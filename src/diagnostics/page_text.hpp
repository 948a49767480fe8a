#pragma once

#include <string>
#include <string_view>

// Cleaning of the page's log lines, so that a page cannot forge log
// structure, flood the file, or leave a secret-looking token in it.
namespace olvy_os::diagnostics {

inline constexpr std::size_t scope_limit = 32;      // characters
inline constexpr std::size_t message_limit = 2000;  // characters
inline constexpr std::string_view truncation_mark = " …[truncated]";
inline constexpr std::string_view redacted = "[redacted]";

// The first 32 characters, ASCII letters lower-cased, then only a–z, 0–9,
// ".", "_" and "-" kept; "app" when nothing is left.
std::string sanitize_scope(std::string_view scope);

// The first 2000 characters with every control character (U+0000–U+001F and
// U+007F–U+009F) turned into a space, plus the truncation mark when the
// message was longer.
std::string sanitize_message(std::string_view message);

// Splits at single spaces and replaces a whole word by "[redacted]" when its
// core (the word without non-alphanumeric ASCII characters at either end), or
// a piece of it between characters no token holds, is at least 20 bytes and
// starts like a secret token; when it holds a piece "bearer" followed by more;
// or when it is the first non-empty word after one ending in a piece "bearer"
// (any case). Joined again with single spaces.
std::string scrub_secrets(std::string_view text);

}  // namespace olvy_os::diagnostics
