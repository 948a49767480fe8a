/*
 * Turns request text into decoded bytes and arbitrary bytes into well-formed UTF-8. The two steps
 * are independent: percent_decode can yield any byte, including ones that are not valid UTF-8, and
 * to_valid_utf8 repairs such output. Decoding has to come first, because escapes hide the bytes
 * that need checking.
 */
#include "context/request_path.hpp"

namespace olvy_os::context::request_path {
namespace {

// Gives -1 for a character that is not a hexadecimal digit, which percent_decode tests before
// using the value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The allowed range of the second byte after each lead byte (Unicode table 3-7);
// later continuation bytes are always 0x80..0xBF.
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

// Length 0 marks a byte that cannot start a character: a stray continuation byte, 0xC0, 0xC1 or
// anything above 0xF4. The narrowed ranges shut out overlong forms (E0, F0), surrogates (ED) and
// code points above U+10FFFF (F4).
Lead lead_of(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Decoding is a single pass, so "%2541" becomes "%41" and not "A".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    Lead lead = lead_of(b);
    if (lead.length == 1) {
      out += bytes[i++];
      continue;
    }
    if (lead.length == 0) {
      out += replacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool whole = true;
    for (int k = 1; k < lead.length; ++k, ++j) {
      unsigned char low = k == 1 ? lead.low : 0x80;
      unsigned char high = k == 1 ? lead.high : 0xBF;
      if (j >= bytes.size() || static_cast<unsigned char>(bytes[j]) < low ||
          static_cast<unsigned char>(bytes[j]) > high) {
        whole = false;
        break;
      }
    }
    if (whole) {
      out.append(bytes.substr(i, j - i));
    } else {
      out += replacement;  // the maximal subpart i..j-1; resume at the byte that broke it
    }
    // On failure j is the offending byte, which is examined again as a possible lead. E2 82 41
    // gives one U+FFFD and then "A"; E0 80 gives two, since 80 is not allowed after E0 and cannot
    // start a character.
    i = j;
  }
  return out;
}

}  // namespace olvy_os::context::request_path
