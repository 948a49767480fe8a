/*
 * Pins down the Unicode text helpers on UTF-8 input: lowering, trimming, splitting, conversion to
 * UTF-16 and counting. Many cases are chosen so that bytes, code units and code points give
 * different numbers.
 */
#include "text/unicode.hpp"

#include <gtest/gtest.h>

namespace olvy_os::text {
namespace {

TEST(ToLower, LowersEveryScriptWithTheRootLocale) {
  struct Case {
    const char* label;
    std::string_view in;
    std::string_view out;
  };
  // Lowering looks at context and can change length: a capital sigma at a word's end takes the
  // final form, and U+0130 becomes "i" followed by the combining dot U+0307, bytes CC 87.
  for (auto [label, in, out] : {
           Case{"ascii", "Monitor #2.", "monitor #2."},
           Case{"latin accents", "ÉDITEUR ÀÇ", "éditeur àç"},
           Case{"greek final sigma", "ΟΔΟΣ", "οδος"},
           Case{"cyrillic", "ТЕРМИНАЛ", "терминал"},
           Case{"dotted capital I grows to two code points", "İ", "i\xCC\x87"},
           Case{"already lower and digits", "built-in 42", "built-in 42"},
           Case{"empty", "", ""},
       }) {
    EXPECT_EQ(to_lower(in), out) << label;
  }
}

TEST(ToLower, ReplacesIllFormedBytesInsteadOfFailing) {
  // The byte FF can't occur in UTF-8; it becomes U+FFFD, which is EF BF BD.
  EXPECT_EQ(to_lower("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* label;
    std::string_view in;
    std::string_view out;
  };
  for (auto [label, in, out] : {
           Case{"spaces and tabs", " \tSafari \n", "Safari"},
           Case{"no-break and ideographic space", "\xC2\xA0Olvy OS\xE3\x80\x80", "Olvy OS"},
           Case{"inner space kept", "  Olvy  OS  ", "Olvy  OS"},
           Case{"blank", " \t ", ""},
           Case{"nothing to trim", "x", "x"},
       }) {
    EXPECT_EQ(trim(in), out) << label;
  }
}

TEST(SplitWhitespace, ReturnsTheWordsBetweenRunsOfWhiteSpace) {
  // U+2003, the em space, separates words too, and runs at either end yield no empty words.
  EXPECT_EQ(split_whitespace("  the   far\u2003left\t"),
            (std::vector<std::string_view>{"the", "far", "left"}));
  EXPECT_TRUE(split_whitespace(" \n ").empty());
  EXPECT_EQ(split_whitespace("one"), (std::vector<std::string_view>{"one"}));
}

TEST(Utf16, RoundTripsTextOutsideTheBasicPlane) {
  std::string text = "Grüße 👋";
  auto wide = to_utf16(text);
  // "Grüße " gives six units, and the surrogate pair brings the total to eight.
  EXPECT_EQ(wide.size(), 8u);  // the emoji takes two code units
  EXPECT_EQ(to_utf8(wide), text);
}

TEST(CodePointCount, CountsCharactersNotBytes) {
  // Five letters and one emoji make 6, though the text takes 10 bytes.
  EXPECT_EQ(code_point_count("héllo👋"), 6u);
  EXPECT_EQ(code_point_count(""), 0u);
}

}  // namespace
}  // namespace olvy_os::text
