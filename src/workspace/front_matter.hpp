#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The front-matter block at the head of a knowledge file: its place in the
// text, the quoted values the writer puts in it and the reader of its lines.
// The reader takes one line per key, as the writer makes them, and stays
// lenient: it never fails, and a line that is not well-formed YAML reads as a
// plain value.
namespace olvy_os::workspace {

struct SplitFile {
  std::string_view block;
  std::string_view body;
  bool has_front_matter = false;
};

// Front matter only when the text starts "---\n" and "\n---\n" follows; the
// block lies between them and the body after. Otherwise all of it is body.
SplitFile split_front_matter(std::string_view text);

// `value` as a YAML double-quoted scalar, quotes included. Double quote,
// backslash, line feed, tab and carriage return get their short escapes;
// every other character YAML cannot carry as it is (C0 and C1 controls, DEL,
// U+2028, U+2029, U+FEFF, U+FFFE, U+FFFF) gets "\xNN" or "\uNNNN". Any other
// text, bytes that are not UTF-8 included, is written as it is.
std::string yaml_quoted(std::string_view value);

// The first non-empty value of `key` in a block: the rest of a line that
// begins with the key and ":", trimmed. A whole double- or single-quoted
// YAML scalar (a comment may follow) is decoded; anything else is trimmed of
// double quotes at both ends.
std::optional<std::string> extract_fm_field(std::string_view block, std::string_view key);

// The items of the first `key` line whose value is bracketed: a flow
// sequence of quoted scalars (decoded, commas and empty items kept) and plain
// items (trimmed, empty ones dropped). A line that is not a well-formed flow
// sequence is split at every comma, each piece trimmed of white space and
// double quotes, empty pieces dropped.
std::vector<std::string> extract_fm_array(std::string_view block, std::string_view key);

}  // namespace olvy_os::workspace
