#include "text/ascii.hpp"

#include <gtest/gtest.h>

namespace olvy_os::text {
namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("COM.Vezira.APP-É"), "com.vezira.app-É");
  EXPECT_TRUE(equals_ignoring_ascii_case("COM.VEZIRA.APP", "com.vezira.app"));
  EXPECT_FALSE(equals_ignoring_ascii_case("É", "é"));
  EXPECT_FALSE(equals_ignoring_ascii_case("Olvy OS 2", "Olvy OS"));
}

}  // namespace
}  // namespace olvy_os::text
