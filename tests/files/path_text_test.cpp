#include "files/path_text.hpp"

#include <gtest/gtest.h>

namespace olvy_os::files {
namespace {

using namespace std::chrono;

TEST(PathText, ReplacesEachInvalidUtf8SequenceAndKeepsValidText) {
  struct Case {
    const char* label;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain ascii", "/home/u/VeziRA", "/home/u/VeziRA"},
      {"valid multibyte", "/home/u/\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
       "/home/u/\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
      {"lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated sequence at the end", "a\xC3", "a\xEF\xBF\xBD"},
      {"latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.label;
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.label;
  }
}

TEST(PathText, ComparesContainmentComponentByComponent) {
  struct Case {
    const char* path;
    const char* base;
    bool inside;
  };
  const Case cases[] = {
      {"/home/u/VeziRA", "/home/u/VeziRA", true},
      {"/home/u/VeziRA/workspace/a.md", "/home/u/VeziRA", true},
      {"/home/u/VeziRA2", "/home/u/VeziRA", false},
      {"/home/u/VeziRA2/x", "/home/u/VeziRA", false},
      {"/home/u/VeziRA/", "/home/u/VeziRA", true},
      {"/home/u/VeziRA", "/home/u/VeziRA/", true},
      {"/home/u//VeziRA/./x", "/home/u/VeziRA", true},
      {"/home/u/VeziRA/../Documents", "/home/u/VeziRA", true},  // textual: ".." is not resolved
      {"/home/u", "/home/u/VeziRA", false},
      {"/anything", "/", true},
      {"relative/VeziRA", "/home/u/VeziRA", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_at_or_under(c.path, c.base), c.inside) << c.path << " under " << c.base;
  }
}

TEST(PathText, NamesTheLastComponentOrNothing) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"/Users/u/Docs", "Docs"},
      {"/Users/u/Docs/", "Docs"},
      {"/Users/u/Docs/.", "Docs"},
      {"/", std::nullopt},
      {"/a/..", std::nullopt},
      {"", std::nullopt},
      {"\\", "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(last_component(c.path), c.name) << c.path;
}

TEST(PathText, WritesUnixSecondsAndZeroBefore1970) {
  EXPECT_EQ(unix_seconds_text(sys_days{2025y / January / 31} + 8h + 5min + 9s), "1738310709");
  EXPECT_EQ(unix_seconds_text(system_clock::time_point{}), "0");
  EXPECT_EQ(unix_seconds_text(sys_days{1969y / December / 31}), "0");
}

}  // namespace
}  // namespace olvy_os::files
