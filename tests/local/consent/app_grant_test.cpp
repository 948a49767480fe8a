/*
 * Exercises AppAllowlist in memory, with no file involved: records enter through grant_record or
 * parse and come out through text, grants and unreadable_count. The tests fix the exact written
 * form, then show that reading that form and writing it again keeps the grants and the damaged
 * elements. An application holds one record at a time, found by its identifier without regard to
 * ASCII case, so a renewed grant replaces the earlier one and moves to the end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "local/consent/app_grant.hpp"

namespace olvy_os::local::consent {
namespace {

const AppGrant pixel{"com.example.PixelStudio", "PXS7K2M9QA", "Pixel Studio", "1700000000"};
const AppGrant notes{"com.apple.Notes", "apple-platform", "Notes", "1700000100"};

std::vector<std::string> ids_of(const std::vector<AppGrant>& grants) {
  std::vector<std::string> ids;
  for (const auto& grant : grants) ids.push_back(grant.bundle_id);
  return ids;
}

TEST(AppAllowlist, WritesTheExactFileForm) {
  AppAllowlist list;
  EXPECT_EQ(list.text(), "[]");
  list.grant_record(pixel);
  EXPECT_EQ(list.text(),
            "[\n"
            "  {\n"
            "    \"bundle_id\": \"com.example.PixelStudio\",\n"
            "    \"team_id\": \"PXS7K2M9QA\",\n"
            "    \"display_name\": \"Pixel Studio\",\n"
            "    \"granted_at\": \"1700000000\"\n"
            "  }\n"
            "]");
}

TEST(AppAllowlist, ReadsBackWhatItWrites) {
  AppAllowlist list;
  list.grant_record(pixel);
  // Accented letters and a symbol, in the identifier as well as the name, show that UTF-8 survives
  // both writing and reading.
  list.grant_record(AppGrant{"com.example.émoji", "T", "Café ☕", "0"});
  auto read = AppAllowlist::parse(list.text());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->grants(), list.grants());
  EXPECT_EQ(read->text(), list.text());
}

TEST(AppAllowlist, ReadsEmptyOrBlankTextAsNoGrantsAndRefusesDamagedText) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"nothing", "", std::nullopt},
      {"blank", " \n\t", std::nullopt},
      {"an empty list", "[]", std::nullopt},
      {"broken JSON", "[{\"bundle_id\": ", "The settings file kesh_apps.json is not valid JSON."},
      {"an object", "{}", "The settings file kesh_apps.json does not hold a JSON list."},
      {"null", "null", "The settings file kesh_apps.json does not hold a JSON list."},
      {"bytes that are not UTF-8", "[\"\xC3\x28\"]",
       "The settings file kesh_apps.json is not UTF-8 text."},
  };
  // In the last case 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte.
  // The brackets and quotes around it are well formed, so the refusal has to name the encoding and
  // not the JSON.
  for (const auto& c : cases) {
    auto read = AppAllowlist::parse(c.text);
    if (c.refusal) {
      ASSERT_FALSE(read.has_value()) << c.label;
      EXPECT_EQ(read.error(), *c.refusal) << c.label;
    } else {
      ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
      EXPECT_TRUE(read->grants().empty()) << c.label;
    }
  }
}

TEST(AppAllowlist, SkipsElementsThatAreNotGrantsButKeepsThemAndEveryOtherGrant) {
  // The keys are out of their written order and one is unknown, so this element reads as a grant
  // only if the parser goes by key name and tolerates extras.
  const std::string good =
      R"({"granted_at": "5", "display_name": "Pixel", "extra": 1, "team_id": "T1", "bundle_id": "com.a"})";
  struct Case {
    const char* label;
    std::string bad;
  };
  const Case cases[] = {
      {"lacks team_id", R"({"bundle_id": "com.x", "display_name": "X", "granted_at": "1"})"},
      {"a number where text belongs",
       R"({"bundle_id": "com.x", "team_id": 7, "display_name": "X", "granted_at": "1"})"},
      {"a key twice",
       R"({"bundle_id": "com.x", "team_id": "T", "team_id": "U", "display_name": "X", "granted_at": "1"})"},
      {"not an object", R"("com.x")"},
      {"a null", "null"},
      {"a list", R"(["com.x"])"},
  };
  for (const auto& c : cases) {
    // The damaged element goes first, so a parser that gave up on reaching it would miss the good
    // grant behind it.
    auto read = AppAllowlist::parse("[" + c.bad + ", " + good + "]");
    ASSERT_TRUE(read.has_value()) << c.label << ": " << read.error();
    EXPECT_EQ(read->grants(), (std::vector<AppGrant>{{"com.a", "T1", "Pixel", "5"}})) << c.label;
    EXPECT_EQ(read->unreadable_count(), 1u) << c.label;
    // Rewritten, the damaged element is still there, first, as it was read.
    auto again = AppAllowlist::parse(read->text());
    ASSERT_TRUE(again.has_value()) << c.label;
    EXPECT_EQ(again->unreadable_count(), 1u) << c.label;
    EXPECT_EQ(again->grants(), read->grants()) << c.label;
    // This parse folds a repeated key into one value. In the "a key twice" case both team_id
    // entries are dropped on rewriting, so the expected element keeps bundle_id, display_name and
    // granted_at. The other elements must come back unchanged.
    auto kept = nlohmann::ordered_json::parse(c.bad);
    if (std::string(c.label) == "a key twice") kept.erase("team_id");  // which one is unknowable
    EXPECT_EQ(nlohmann::ordered_json::parse(read->text())[0], kept)
        << c.label << ": " << read->text();
  }
}

TEST(AppAllowlist, IgnoresOtherKeysEvenWhenRepeated) {
  // A repeated key makes an element unreadable only when it is one the grant uses: team_id twice
  // does so in the test above, note twice does not.
  auto read = AppAllowlist::parse(
      R"([{"note": 1, "note": 2, "bundle_id": "com.a", "team_id": "T", "display_name": "A", "granted_at": "1"}])");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->grants(), (std::vector<AppGrant>{{"com.a", "T", "A", "1"}}));
}

TEST(AppAllowlist, KeepsOneGrantPerIdentifierIgnoringCaseAtTheEnd) {
  AppAllowlist list;
  list.grant_record(pixel);
  list.grant_record(notes);
  // The copy differs from pixel only in the case of its identifier and in its stamp. Recording it
  // turns [pixel, notes] into [notes, renewed], and the newest spelling of the identifier is the
  // one kept.
  AppGrant renewed = pixel;
  renewed.bundle_id = "COM.EXAMPLE.pixelstudio";
  renewed.granted_at = "1700000500";
  list.grant_record(renewed);
  EXPECT_EQ(list.grants(), (std::vector<AppGrant>{notes, renewed}));

  list.revoke("com.example.PIXELSTUDIO");
  EXPECT_EQ(ids_of(list.grants()), std::vector<std::string>{"com.apple.Notes"});
  // Revoking an identifier that has no record leaves the list as it was.
  list.revoke("com.example.absent");
  EXPECT_EQ(list.grants(), std::vector<AppGrant>{notes});
}

TEST(AppAllowlist, ANewGrantReplacesADamagedRecordOfTheSameApplication) {
  // The numeric team_id makes this element unreadable, yet its bundle_id can still be matched,
  // ignoring case. Recording pixel therefore removes it, and the count falls from 1 to 0 instead
  // of a dead record staying beside the new one.
  auto read = AppAllowlist::parse(R"([{"bundle_id": "com.example.pixelstudio", "team_id": 3}])");
  ASSERT_TRUE(read.has_value());
  read->grant_record(pixel);
  EXPECT_EQ(read->unreadable_count(), 0u);
  EXPECT_EQ(read->grants(), std::vector<AppGrant>{pixel});
}

}  // namespace
}  // namespace olvy_os::local::consent
