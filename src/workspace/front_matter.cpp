/*
 * Splits a knowledge file into front matter and body, reads single fields and lists out of the
 * block, and quotes values for writing. Reading walks the block line by line for a key, decodes
 * quoted scalars strictly, and falls back to plain trimming or comma splitting when that decoding
 * fails. The writer's quoting is the inverse of the double-quoted reader: each escape it produces
 * is one the reader undoes, so the two must change together. Nothing here keeps state, and the
 * split parts are views into the caller's text, which must outlive them.
 */
#include "workspace/front_matter.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace olvy_os::workspace {

namespace {

constexpr std::string_view white_space = " \t\n\r\f\v";
constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view text, std::string_view chars = white_space) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return text.substr(first, last - first + 1);
}

// Strips every double quote at either end, balanced or not: both "a" and a lone leading quote
// before a give a.
std::string_view trim_quotes(std::string_view text) {
  return trim(text, "\"");
}

// YAML's one-letter escapes of double-quoted scalars and what they stand for,
// as UTF-8.
struct ShortEscape {
  char letter;
  std::string_view text;
};
// The NUL entry states its length because a view built from the bare literal would stop at the
// zero and be empty.
constexpr std::array<ShortEscape, 18> short_escapes = {{
    {'0', std::string_view("\0", 1)},
    {'a', "\a"},
    {'b', "\b"},
    {'t', "\t"},
    {'\t', "\t"},
    {'n', "\n"},
    {'v', "\v"},
    {'f', "\f"},
    {'r', "\r"},
    {'e', "\x1B"},
    {' ', " "},
    {'"', "\""},
    {'/', "/"},
    {'\\', "\\"},
    {'N', "\xC2\x85"},
    {'_', "\xC2\xA0"},
    {'L', "\xE2\x80\xA8"},
    {'P', "\xE2\x80\xA9"},
}};

// Also answers nothing for x, u and U, which the caller then reads as hexadecimal escapes.
std::optional<std::string_view> short_escape(char letter) {
  for (const auto& escape : short_escapes) {
    if (escape.letter == letter) return escape.text;
  }
  return std::nullopt;
}

// What the writer escapes with a letter: the characters YAML gives one.
constexpr std::array<std::pair<char, std::string_view>, 5> written_escapes = {{
    {'"', "\\\""},
    {'\\', "\\\\"},
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
}};

// The non-printable characters above ASCII, as UTF-8, and their escapes.
struct Wide {
  std::string_view bytes;
  std::string_view escape;
};
constexpr std::array<Wide, 5> wide_escapes = {{
    {"\xE2\x80\xA8", "\\u2028"},
    {"\xE2\x80\xA9", "\\u2029"},
    {"\xEF\xBB\xBF", "\\uFEFF"},
    {"\xEF\xBF\xBE", "\\uFFFE"},
    {"\xEF\xBF\xBF", "\\uFFFF"},
}};

// Expects a code point already checked by `hex_code_point`. U+00E9 takes the two-byte branch: 0xC0
// | 3 is C3 and 0x80 | 0x29 is A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `digits` hexadecimal digits at `at` as a code point YAML may escape.
std::optional<char32_t> hex_code_point(std::string_view text, std::size_t at, std::size_t digits) {
  // `at` must not exceed the size, or the unsigned subtraction would wrap; `double_quoted` ensures
  // it by checking that the escape letter exists before stepping past it.
  if (text.size() - at < digits) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<char32_t>(digit);
  }
  // Surrogates and values above U+10FFFF have no UTF-8 form. Eight digits just fill 32 bits, so
  // the sum above cannot overflow.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

struct Scalar {
  std::string value;
  std::size_t end = 0;  // just past the closing quote
};

// The double-quoted scalar opening at `at`, escapes undone.
std::optional<Scalar> double_quoted(std::string_view text, std::size_t at) {
  // `at` must be the opening quote. A missing closing quote, an unknown escape or bad hexadecimal
  // digits give nothing, which sends the callers to their lenient reading.
  Scalar out;
  std::size_t i = at + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      out.end = i + 1;
      return out;
    }
    if (c != '\\') {
      out.value += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    const char e = text[i + 1];
    i += 2;
    if (auto decoded = short_escape(e)) {
      out.value += *decoded;
      continue;
    }
    // The letter fixes the number of digits, so \x412 is the letter A followed by a plain 2.
    const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (digits == 0) return std::nullopt;
    auto code = hex_code_point(text, i, digits);
    if (!code) return std::nullopt;
    append_utf8(out.value, *code);
    i += digits;
  }
  return std::nullopt;
}

// The single-quoted scalar opening at `at`; "''" stands for one quote.
std::optional<Scalar> single_quoted(std::string_view text, std::size_t at) {
  // A backslash is an ordinary character here; only a doubled quote is special, so 'it''s' reads
  // as it's.
  Scalar out;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '\'') {
      out.value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\'') {
      out.value += '\'';
      ++i;
    } else {
      out.end = i + 1;
      return out;
    }
  }
  return std::nullopt;
}

// Call only where `opens_quote` holds: the character at `at` is read without a bounds check, and
// one that is not a double quote is taken as a single quote.
std::optional<Scalar> quoted(std::string_view text, std::size_t at) {
  return text[at] == '"' ? double_quoted(text, at) : single_quoted(text, at);
}

bool opens_quote(std::string_view text, std::size_t at) {
  return at < text.size() && (text[at] == '"' || text[at] == '\'');
}

// Nothing but blanks follows, or blanks and then a comment.
bool ends_value(std::string_view rest) {
  const auto first = rest.find_first_not_of(blanks);
  // The `#` needs a blank before it to open a comment: "a" # b ends after the scalar, while "a"#b
  // does not.
  return first == std::string_view::npos || (first > 0 && rest[first] == '#');
}

// A scalar counts only when it makes up the whole value. For "a" b the text after the quote
// rejects it, and trimming the raw text leaves a" b.
std::string field_value(std::string_view raw) {
  if (opens_quote(raw, 0)) {
    if (auto scalar = quoted(raw, 0); scalar && ends_value(raw.substr(scalar->end))) {
      return std::move(scalar->value);
    }
  }
  return std::string(trim_quotes(raw));
}

// The items between the brackets of a flow sequence, or nothing when a
// quoted item is broken or followed by anything but a comma.
std::optional<std::vector<std::string>> flow_items(std::string_view inner) {
  std::vector<std::string> items;
  std::size_t i = 0;
  // Each turn starts at an item or at the end, so a trailing comma adds nothing. The inner text
  // "a, b", c gives two items, as the comma inside the quotes belongs to the scalar.
  while (true) {
    while (i < inner.size() && blanks.find(inner[i]) != std::string_view::npos) ++i;
    if (i >= inner.size()) return items;
    if (opens_quote(inner, i)) {
      auto scalar = quoted(inner, i);
      if (!scalar) return std::nullopt;
      i = inner.find_first_not_of(blanks, scalar->end);
      if (i != std::string_view::npos && inner[i] != ',') return std::nullopt;
      items.push_back(std::move(scalar->value));
    } else {
      // With no comma left, `comma` is npos; `substr` cuts the huge length down to the rest, and
      // `i` becomes npos to end the loop.
      const std::size_t comma = inner.find(',', i);
      const std::string_view plain = trim_quotes(trim(inner.substr(i, comma - i)));
      if (!plain.empty()) items.emplace_back(plain);
      i = comma;
    }
    // Tested before the increment, since npos plus one wraps to zero and would start the list
    // over.
    if (i == std::string_view::npos) return items;
    ++i;
  }
}

// The lines of a block that begin with `key` and ":", each as its value text.
template <typename Visit>
void each_key_line(std::string_view block, std::string_view key, Visit&& visit) {
  std::size_t start = 0;
  // `<=` with `start` set past the line end covers a last line without a line feed and still ends
  // the loop.
  while (start <= block.size()) {
    std::size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    std::string_view line = block.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim(line);
    // The colon must follow the key directly, so looking for id skips both "idx: 1" and "id : 1".
    // Indentation was trimmed above, so nested lines match as well.
    if (!line.starts_with(key) || !line.substr(key.size()).starts_with(':')) continue;
    // The visitor answers true to stop and false to go on to the next line with the same key.
    if (visit(trim(line.substr(key.size() + 1)))) return;
  }
}

// The fallback ignores quoting: the inner text "a, b" c, rejected by `flow_items`, becomes the
// items a and b" c.
std::vector<std::string> split_at_commas(std::string_view inner) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= inner.size()) {
    std::size_t comma = inner.find(',', from);
    if (comma == std::string_view::npos) comma = inner.size();
    std::string_view item = trim_quotes(trim(inner.substr(from, comma - from)));
    if (!item.empty()) items.emplace_back(item);
    from = comma + 1;
  }
  return items;
}

}  // namespace

SplitFile split_front_matter(std::string_view text) {
  if (text.starts_with("---\n")) {
    // The search starts after the opening line, so its own line feed cannot serve the closing
    // marker: "---\n---\n" is all body, while "---\n\n---\n" has an empty block. The flag tells
    // that empty block from none at all.
    if (auto end = text.find("\n---\n", 4); end != std::string_view::npos) {
      return {text.substr(4, end - 4), text.substr(end + 5), true};
    }
  }
  return {{}, text, false};
}

std::string yaml_quoted(std::string_view value) {
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    // Looked up before the control-character test, which would otherwise catch line feed, tab and
    // carriage return and write them as \xNN.
    if (auto it =
            std::ranges::find(written_escapes, value[i], &std::pair<char, std::string_view>::first);
        it != written_escapes.end()) {
      out += it->second;
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02X}", c);
      ++i;
      continue;
    }
    // C1 controls: U+0080..U+009F, "\xC2\x80".."\xC2\x9F" in UTF-8.
    if (c == 0xC2 && i + 1 < value.size()) {
      const auto next = static_cast<unsigned char>(value[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        // \x names a code point, not a byte, and for these characters the code point equals the
        // second byte: C2 85 is U+0085, written \x85, which the reader turns back into C2 85.
        out += fmt::format("\\x{:02X}", next);
        i += 2;
        continue;
      }
    }
    const std::string_view rest = value.substr(i);
    if (auto wide = std::ranges::find_if(
            wide_escapes, [&](const Wide& escape) { return rest.starts_with(escape.bytes); });
        wide != wide_escapes.end()) {
      out += wide->escape;
      i += wide->bytes.size();
      continue;
    }
    // Other multi-byte characters pass through here one byte at a time.
    out += value[i];
    ++i;
  }
  out += '"';
  return out;
}

std::optional<std::string> extract_fm_field(std::string_view block, std::string_view key) {
  std::optional<std::string> found;
  each_key_line(block, key, [&](std::string_view raw) {
    std::string value = field_value(raw);
    // An empty value keeps the search going: with id: "" on one line and id: x on a later one, the
    // result is x.
    if (value.empty()) return false;
    found = std::move(value);
    return true;
  });
  return found;
}

std::vector<std::string> extract_fm_array(std::string_view block, std::string_view key) {
  std::vector<std::string> items;
  each_key_line(block, key, [&](std::string_view value) {
    // Lines whose value is not bracketed, including one with a comment after the bracket, are
    // passed over. An empty pair of brackets does match, and ends the search with no items.
    if (value.size() < 2 || !value.starts_with('[') || !value.ends_with(']')) return false;
    const std::string_view inner = value.substr(1, value.size() - 2);
    auto flow = flow_items(inner);
    items = flow ? std::move(*flow) : split_at_commas(inner);
    return true;
  });
  return items;
}

}  // namespace olvy_os::workspace
