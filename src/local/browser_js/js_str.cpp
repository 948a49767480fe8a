/*
 * Writes text as a double-quoted JavaScript string literal, byte by byte, so that it can be placed
 * in script source as data; an optional text that is absent becomes the bare word null instead.
 */
#include "local/browser_js/js_str.hpp"

#include <array>

namespace olvy_os::local::browser_js {

std::string js_str(std::string_view text) {
  std::string out;
  out.reserve(128);
  append_js_str(out, text);
  return out;
}

void append_js_str(std::string& out, std::string_view text) {
  static constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out.push_back(hex[static_cast<unsigned char>(c) >> 4]);
          out.push_back(hex[static_cast<unsigned char>(c) & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// An empty string counts as present and gives "", not null.
std::string js_str_or_null(std::optional<std::string_view> text) {
  return text ? js_str(*text) : std::string("null");
}

}  // namespace olvy_os::local::browser_js
