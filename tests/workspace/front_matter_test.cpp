/*
 * Checks how the front matter of an entry is quoted, split from the body and read back. Values
 * written by yaml_quoted are read both by extract_fm_field and by a separate YAML parser, so a
 * mistake shared by writer and reader would still show. Lines that are not valid YAML fall back to
 * a looser older rule, and the tables pin down both readings.
 */
#include "workspace/front_matter.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "real_yaml.hpp"

namespace olvy_os::workspace {
namespace {

using namespace std::string_literals;
using olvy_os::testing::parse_yaml_mapping;

// Control characters become escapes by code point, so U+0085 is written as \x85, while the
// no-break space and emoji stay as they are. The s suffix keeps the text after an embedded NUL,
// which a plain literal would lose.
TEST(FrontMatter, QuotedValuesEscapeWhatYamlCannotCarry) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"plain text, with [brackets] and 'single' quotes: #1",
       R"("plain text, with [brackets] and 'single' quotes: #1")"},
      {"", R"("")"},
      {R"(q"uote)", R"("q\"uote")"},
      {R"(back\slash)", R"("back\\slash")"},
      {"line\nfeed\ttab\rreturn", R"("line\nfeed\ttab\rreturn")"},
      {"nul\0bell\a esc\x1B del\x7F"s, R"("nul\x00bell\x07 esc\x1B del\x7F")"},
      {"next\u0085line c1\u009F nbsp\u00A0", R"("next\x85line c1\x9F nbsp)"s + "\u00A0\""},
      {"ls\u2028ps\u2029bom\uFEFF", R"("ls\u2028ps\u2029bom\uFEFF")"},
      {"nonchars\uFFFE\uFFFF", R"("nonchars\uFFFE\uFFFF")"},
      {"emoji 🙂 and 語", "\"emoji 🙂 and 語\""},
  };
  for (const auto& c : cases) {
    const std::string quoted = yaml_quoted(c.value);
    EXPECT_EQ(quoted, c.quoted) << c.quoted;
    // A YAML parser of its own reads the same text back.
    const auto parsed = parse_yaml_mapping("v: " + quoted + "\n");
    // A parse error ends the test here, since at would throw if the key were missing.
    ASSERT_EQ(parsed.error, "") << c.quoted;
    EXPECT_EQ(parsed.values.at("v").scalar, c.value) << c.quoted;
    EXPECT_EQ(extract_fm_field("v: " + quoted, "v").value_or(""), c.value) << c.quoted;
  }
}

TEST(FrontMatter, FieldsReadQuotedScalarsAndOlderLines) {
  struct Case {
    std::string block;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {R"(id: "a\"b\\c\n\x41\u00e9\U0001F642\L\_\/\ ")", "a\"b\\c\nA\u00e9🙂\u2028\u00A0/ "},
      {"id: 'it''s, single'", "it's, single"},
      {"id: \"x\" # a comment", "x"},
      {"id: plain # not a comment in a plain value", "plain # not a comment in a plain value"},
      // Not YAML: read by the older rule, double quotes trimmed at both ends.
      {R"(id: "Ann "the" Admin")", R"(Ann "the" Admin)"},
      {R"(id: "C:\path\bad")", R"(C:\path\bad)"},
      {R"(id: "\uD800")", R"(\uD800)"},
      {"id: \"unclosed", "unclosed"},
      {"id: 'unclosed", "'unclosed"},
      {"id: \"x\"#tight", "x\"#tight"},
      // Empty values are passed over; the first with text wins.
      {"id: \"\"\nid: ''\nid:\nid: second\nid: third", "second"},
      {"  id: \"spaced\"  \r", "spaced"},
      {"identity: no\nid2: no", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_fm_field(c.block, "id"), c.id) << c.block;
}

// Gaps between commas are dropped, but a quoted empty tag is kept. One bad item sends the whole
// line to the older rule, which also splits inside quotes and turns "a, b" into two tags.
TEST(FrontMatter, TagsReadAsAFlowSequence) {
  struct Case {
    std::string block;
    std::vector<std::string> tags;
  };
  const std::vector<Case> cases = {
      {R"(tags: [plain, 'single, quoted', "double"])", {"plain", "single, quoted", "double"}},
      {R"(tags: ["a, b", "q\"uote", "x\npinned: true", "back\\slash"])",
       {"a, b", "q\"uote", "x\npinned: true", "back\\slash"}},
      {R"(tags: ["", "]", "[", ", "])", {"", "]", "[", ", "}},
      {R"(tags: [ "a" ,b,, c , ])", {"a", "b", "c"}},
      {"tags: []", {}},
      {"tags: [ ]", {}},
      // Not YAML: split at every comma as before.
      {R"(tags: ["a, b", "q"uote"])", {"a", "b", "q\"uote"}},
      {R"(tags: ["bad\qescape", x])", {"bad\\qescape", "x"}},
      {R"(tags: ["a" "b"])", {"a\" \"b"}},
      // Only a bracketed line counts.
      {"tags: a, b\ntags: [c]\ntags: [d]", {"c"}},
      {"tags:\n  - a\n  - b", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_fm_array(c.block, "tags"), c.tags) << c.block;
}

// A block needs at least one line inside, so two adjacent dash lines stay in the body. With three,
// the middle one is the block and the third closes it.
TEST(FrontMatter, TheBlockLiesBetweenTheDashLines) {
  struct Case {
    std::string text;
    std::string block;
    std::string body;
    bool has_front_matter;
  };
  const std::vector<Case> cases = {
      {"---\nid: 1\n---\nbody", "id: 1", "body", true},
      {"---\n---\n\nbody", "", "---\n---\n\nbody", false},
      {"---\n---\n---\nx", "---", "x", true},
      {"no block\n---\n", "", "no block\n---\n", false},
  };
  for (const auto& c : cases) {
    const SplitFile split = split_front_matter(c.text);
    EXPECT_EQ(split.block, c.block) << c.text;
    EXPECT_EQ(split.body, c.body) << c.text;
    EXPECT_EQ(split.has_front_matter, c.has_front_matter) << c.text;
  }
}

}  // namespace
}  // namespace olvy_os::workspace
