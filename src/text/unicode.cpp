/*
 * Lower-cases, trims, splits, converts and counts UTF-8 text with ICU. Trimming, splitting and
 * counting walk the bytes through next_code_point, which moves the index past one character at a
 * time, so cuts fall on the boundaries it reports. The views returned by trim and split_whitespace
 * point into the caller's text and must not outlive it.
 */
#include "text/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace olvy_os::text {
namespace {

// Decodes the code point starting at byte `i` and moves `i` past it.
UChar32 next_code_point(std::string_view s, std::size_t& i) {
  UChar32 c = 0;
  auto index = static_cast<int32_t>(i);
  U8_NEXT(s.data(), index, static_cast<int32_t>(s.size()), c);
  i = static_cast<std::size_t>(index);
  // U8_NEXT reports an ill-formed sequence as a negative value. U+FFFD is not white space, so such
  // bytes end trimming and count as part of a word.
  return c < 0 ? 0xFFFD : c;
}

bool is_space(UChar32 c) {
  return u_isUWhiteSpace(c) != 0;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
  auto unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string_view trim(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t next = begin;
    if (!is_space(next_code_point(utf8, next))) break;
    begin = next;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < utf8.size();) {
    // `end` follows the last character that is not a space, so inner spaces survive: for "a b " it
    // becomes 1, then 3, and the final space is cut. A blank text leaves it equal to `begin`.
    if (!is_space(next_code_point(utf8, i))) end = i;
  }
  return utf8.substr(begin, end - begin);
}

std::vector<std::string_view> split_whitespace(std::string_view utf8) {
  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < utf8.size();) {
    // Decoding moves `i` past the character, so its first byte is remembered for the word
    // boundaries.
    std::size_t start = i;
    bool space = is_space(next_code_point(utf8, i));
    if (space && in_word) {
      words.push_back(utf8.substr(word_start, start - word_start));
      in_word = false;
    } else if (!space && !in_word) {
      word_start = start;
      in_word = true;
    }
  }
  if (in_word) words.push_back(utf8.substr(word_start));
  return words;
}

std::u16string to_utf16(std::string_view utf8) {
  auto unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(unicode.getBuffer(), static_cast<std::size_t>(unicode.length()));
}

std::string to_utf8(std::u16string_view utf16) {
  icu::UnicodeString unicode(utf16.data(), static_cast<int32_t>(utf16.size()));
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::size_t code_point_count(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) next_code_point(utf8, i);
  return count;
}

}  // namespace olvy_os::text
