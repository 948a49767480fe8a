#include "diagnostics/page_text.hpp"

#include <gtest/gtest.h>

namespace olvy_os::diagnostics {
namespace {

struct TextCase {
  const char* label;
  std::string input;
  std::string expected;
};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

TEST(PageText, ScopesKeepTheirFirst32CharactersThenOnlySafeLowerCase) {
  const std::vector<TextCase> cases = {
      {"capitals, a space and punctuation", "My Scope!", "myscope"},
      {"only punctuation", "!!!", "app"},
      {"empty", "", "app"},
      {"dots, underscores and dashes stay", "ui.chat_panel-2", "ui.chat_panel-2"},
      {"cut to 32 before filtering", "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
       "abcdefghijklmnopqrstuvwxyz012345"},
      {"the cut counts characters, not bytes", repeat("é", 30) + "abcd", "ab"},
      {"non-ASCII letters are dropped", "Ünïcode.Scope", "ncode.scope"},
      {"a line break cannot reach the record", "a]\n[b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_scope(c.input), c.expected) << c.label;
}

TEST(PageText, MessagesLoseControlCharactersAndStopAt2000Characters) {
  const std::vector<TextCase> cases = {
      {"a line feed becomes a space", "one\ntwo", "one two"},
      {"carriage return, tab and NUL", std::string("a\rb\tc\0d", 7), "a b c d"},
      {"DEL and C1 controls",
       "a\x7f"
       "b\u0085c\u009fd",
       "a b c d"},
      {"other text is kept", "héllo — ✓", "héllo — ✓"},
      {"exactly 2000 characters", repeat("x", 2000), repeat("x", 2000)},
      {"2001 characters", repeat("x", 2001), repeat("x", 2000) + " …[truncated]"},
      {"2001 two-byte characters", repeat("é", 2001), repeat("é", 2000) + " …[truncated]"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_message(c.input), c.expected) << c.label;
  EXPECT_EQ(truncation_mark.size(), 15u);
}

TEST(PageText, SecretLookingWordsAreMasked) {
  const std::string api_key = "sk-" + repeat("a", 17);    // core of 20 bytes
  const std::string short_key = "sk-" + repeat("a", 16);  // 19 bytes
  const std::vector<TextCase> cases = {
      {"an API key", "key " + api_key + " here", "key [redacted] here"},
      {"a key one byte too short", "key " + short_key, "key " + short_key},
      {"a web token", "jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln", "jwt [redacted]"},
      {"a personal access token", "ghp_" + repeat("A1", 18), "[redacted]"},
      {"a chat token", "xoxb-1234567890-abcdefghij", "[redacted]"},
      {"quotes and brackets around it", "[\"" + api_key + "\"],", "[redacted]"},
      {"prefixes are case-sensitive", "SK-" + repeat("A", 20), "SK-" + repeat("A", 20)},
      {"a bearer header", "Authorization: Bearer abc123", "Authorization: Bearer [redacted]"},
      {"bearer with a colon", "bearer: abc123 next", "bearer: [redacted] next"},
      {"two spaces after bearer still mask the value", "Bearer  abc123", "Bearer  [redacted]"},
      {"bearer twice", "Bearer Bearer abc", "Bearer [redacted] [redacted]"},
      {"bearer last", "auth BEARER", "auth BEARER"},
      {"a word merely containing bearer", "bearers abc", "bearers abc"},
      {"a key glued to its name", "key=" + api_key + ",", "[redacted]"},
      {"an inner slash does not split the core", "(sk-aaaa/" + repeat("b", 14) + ")", "[redacted]"},
      {"a bearer header inside JSON", "{\"Authorization\":\"Bearer abc\"}",
       "{\"Authorization\":\"Bearer [redacted]"},
      {"a bearer value glued to the word", "Authorization:Bearer:abc123 next", "[redacted] next"},
      {"spaces are kept as they were", " a  b ", " a  b "},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub_secrets(c.input), c.expected) << c.label;
}

}  // namespace
}  // namespace olvy_os::diagnostics
