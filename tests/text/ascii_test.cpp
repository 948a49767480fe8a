/*
 * Checks that case folding and trimming touch ASCII characters alone and leave other UTF-8 text as
 * it was.
 */
#include "text/ascii.hpp"

#include <gtest/gtest.h>

namespace olvy_os::text {
namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("COM.Vezira.APP-É"), "com.vezira.app-É");
  EXPECT_TRUE(equals_ignoring_ascii_case("COM.VEZIRA.APP", "com.vezira.app"));
  EXPECT_FALSE(equals_ignoring_ascii_case("É", "é"));
  // A shared prefix is not a match; the lengths must agree too.
  EXPECT_FALSE(equals_ignoring_ascii_case("Olvy OS 2", "Olvy OS"));
}

// Only ASCII white space goes: a no-break space (U+00A0) is kept.
TEST(AsciiTrim, RemovesAsciiWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim_ascii_space(" \t2.1.0 \r\n"), "2.1.0");
  EXPECT_EQ(trim_ascii_space("a b"), "a b");
  // Vertical tab and form feed count as white space, and a blank text trims to empty.
  EXPECT_EQ(trim_ascii_space(" \v\f "), "");
  EXPECT_EQ(trim_ascii_space(""), "");
  EXPECT_EQ(trim_ascii_space("\u00A0x\u00A0"), "\u00A0x\u00A0");
}

}  // namespace
}  // namespace olvy_os::text
