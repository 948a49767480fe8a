/*
 * Fixes the exact output of js_str, which turns text into a double-quoted literal that is valid
 * both as JSON and as JavaScript.
 */
#include "local/browser_js/js_str.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace olvy_os::local::browser_js {
namespace {

using namespace std::string_view_literals;

TEST(JsStr, EscapesExactlyWhatAJsonStringNeeds) {
  struct Case {
    const char* label;
    std::string_view in;
    std::string_view out;
  };
  for (auto [label, in, out] : {
           Case{"empty", "", R"("")"},
           Case{"plain", "Save all", R"("Save all")"},
           Case{"quote", R"(say "hi")", R"("say \"hi\"")"},
           Case{"backslash", R"(C:\dir)", R"("C:\\dir")"},
           Case{"backspace", "a\bb", R"("a\bb")"},
           Case{"tab", "a\tb", R"("a\tb")"},
           Case{"line feed", "a\nb", R"("a\nb")"},
           Case{"form feed", "a\fb", R"("a\fb")"},
           Case{"carriage return", "a\rb", R"("a\rb")"},
           Case{"U+001F", "\x1f", R"("\u001f")"},
           Case{"U+0000", "a\0b"sv, R"("a\u0000b")"},
           Case{"U+000B has no short escape", "\v", R"("\u000b")"},
           Case{"U+007F unchanged", "\x7f", "\"\x7f\""},
           Case{"slash unchanged", "</script>", R"("</script>")"},
           Case{"U+2028 and U+2029 unchanged", "a\u2028b\u2029c", "\"a\u2028b\u2029c\""},
           Case{"non-ASCII unchanged", "Grüße 👋", "\"Grüße 👋\""},
       }) {
    EXPECT_EQ(js_str(in), out) << label;
  }
}

TEST(JsStr, KeepsLongTextWhole) {
  // 1000 characters must come back as 1002, the text plus its two quotes.
  const std::string text(1000, 'x');
  EXPECT_EQ(js_str(text), "\"" + text + "\"");
}

}  // namespace
}  // namespace olvy_os::local::browser_js
