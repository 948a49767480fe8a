/*
 * Checks the two text steps for request paths: percent_decode turns hex pairs into raw bytes, and
 * to_valid_utf8 replaces ill-formed UTF-8. Both tests run a table of inputs against exact output
 * bytes.
 */
#include "context/request_path.hpp"

#include <gtest/gtest.h>

namespace olvy_os::context::request_path {
namespace {

TEST(PercentDecode, DecodesHexPairsAndLeavesEverythingElse) {
  struct Case {
    const char* in;
    std::string out;
  };
  // A percent sign without two hex digits after it stays as it is: in "%%41" the first is kept and
  // "%41" becomes "A". The NUL result is built by count, since a literal would convert to an empty
  // string.
  const Case cases[] = {
      {"/assets/index--zJ.js", "/assets/index--zJ.js"},
      {"/assets/index%2D%2DzJ.js", "/assets/index--zJ.js"},
      {"%2d", "-"},
      {"%41%42", "AB"},
      {"a%20b", "a b"},
      {"a+b", "a+b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"%00", std::string(1, '\0')},
      {"%E2%82%AC", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(ValidUtf8, ReplacesEachIllFormedSubpartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* label;
    std::string in;
    std::string out;
  };
  // E2 82 is a valid start cut short, so it gives one replacement; A0 cannot follow ED, so ED A0
  // 80 gives three. "a\x80" is split from "b" because the escape would otherwise take b as a hex
  // digit.
  const Case cases[] = {
      {"ascii", "/login", "/login"},
      {"two-byte", "\xC3\xA9", "\xC3\xA9"},
      {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone continuation",
       "a\x80"
       "b",
       "a" + r + "b"},
      {"overlong lead", "\xC0\xAF", r + r},
      {"truncated three-byte",
       "\xE2\x82"
       "x",
       r + "x"},
      {"truncated at end", "x\xE2\x82", "x" + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid byte", "\xFF", r},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.label;
}

}  // namespace
}  // namespace olvy_os::context::request_path
