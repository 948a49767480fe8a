/*
 * Checks the reading side of the asset table: decode restores a file's bytes, find and get look
 * values up by key, and script_hashes_for lists the hashes a page's policy needs. The packer
 * supplies the input, as single brotli streams through compressed() or as a whole table through
 * the fixture. Damaged input is made by altering a good stream, so each refusal can be traced to
 * one change.
 */
#include "context/asset_table.hpp"

#include <random>

#include <gtest/gtest.h>

#include "context/asset_pack.hpp"

namespace olvy_os::context::asset_table {
namespace {

namespace pack = asset_pack;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Incompressible bytes: a stream of many stored blocks.
std::vector<std::uint8_t> noise(std::size_t n) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data) {
  auto out = pack::compress(data, 5);
  EXPECT_TRUE(out.has_value());
  // If compression fails, the check above reports it and the test goes on with an empty vector
  // instead of reading a value that is not there.
  return out.value_or(std::vector<std::uint8_t>{});
}

TEST(Decode, RestoresTheBytesOfOneWholeStream) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> data;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"short text", bytes("<!doctype html><div id=root></div>")},
      {"repetitive, expands a lot", std::vector<std::uint8_t>(300'000, 'a')},
      {"incompressible, many input steps", noise(50'000)},
  };
  for (const auto& c : cases) {
    auto decoded = decode(compressed(c.data), c.data.size());
    ASSERT_TRUE(decoded.has_value()) << c.label;
    EXPECT_EQ(*decoded, c.data) << c.label;
  }
}

TEST(Decode, RefusesDamagedStreamsAndWrongSizes) {
  const auto original = noise(20'000);
  auto good = compressed(original);
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  // The stream before this byte is whole and decodes to the right size, so only a check for
  // leftover input can refuse it.
  trailing.push_back(0);
  auto flipped = compressed(bytes("hello hello hello hello"));
  // XOR with 0xFF inverts all eight bits, so the byte is certain to change.
  flipped[flipped.size() / 2] ^= 0xFF;
  struct Case {
    const char* label;
    std::vector<std::uint8_t> stored;
    std::size_t decoded_size;
  };
  // An empty file still has a brotli stream of its own, so no bytes at all is refused even with a
  // recorded size of 0. The recorded size must match exactly, and one byte either way is an error.
  const Case cases[] = {
      {"no bytes", {}, 0},
      {"truncated", truncated, original.size()},
      {"stray byte after the stream", trailing, original.size()},
      {"garbage", bytes("\xFF\xFF\xFF\xFF not brotli"), 16},
      {"recorded size one short", good, original.size() - 1},
      {"recorded size one long", good, original.size() + 1},
      {"empty file recorded as one byte", compressed({}), 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decode(c.stored, c.decoded_size).has_value()) << c.label;
  }
  // The unaltered stream still decodes, so the refusals above come from the changes and not from
  // the input.
  EXPECT_EQ(decode(good, original.size()), original);
  // A flipped byte either breaks the stream or changes the text; it never
  // passes silently as the original.
  auto out = decode(flipped, 23);
  EXPECT_TRUE(!out || *out != bytes("hello hello hello hello"));
}

TEST(Decode, HandsBackAValueStoredAsItCameOnlyAtItsRecordedSize) {
  const auto font = noise(1'000);
  // The last field says whether the bytes are a brotli stream. When it is false they are returned
  // unchanged, and the length is compared with the recorded size: 1,000 bytes recorded as 999 or
  // 1,001 are refused.
  EXPECT_EQ(decode(StoredAsset{font, 1'000, false}), font);
  EXPECT_FALSE(decode(StoredAsset{font, 999, false}).has_value());
  EXPECT_FALSE(decode(StoredAsset{font, 1'001, false}).has_value());
  // The same bytes read as a brotli stream are damaged.
  EXPECT_FALSE(decode(StoredAsset{font, 1'000, true}).has_value());
}

class FixtureTable : public ::testing::Test {
 protected:
  static std::unique_ptr<pack::InMemoryTable> make() {
    std::vector<pack::SourceFile> files = {
        {"/index.html", bytes("<html>entry</html>")},
        {"/assets/a-1.js", bytes("console.log(1)")},
        {"/assets/b-2.js", bytes("console.log(2)")},
        {"/about.html", bytes("<html>about</html>")},
    };
    auto packed = pack::pack(std::move(files), 5);
    EXPECT_TRUE(packed.has_value());
    return std::make_unique<pack::InMemoryTable>(std::move(*packed));
  }
  // Declared before table, which is bound to the object this pointer owns.
  std::unique_ptr<pack::InMemoryTable> fixture = make();
  const AssetTable& table = fixture->table();
};

TEST_F(FixtureTable, FindsOnlyExactKeys) {
  struct Case {
    const char* key;
    bool found;
  };
  // Each miss is close to something real: a letter short, a slash or space too many, no leading
  // slash, or other letter case. find does no tidying and no fallback, so "" and "/" find nothing
  // here although serve answers both with the entry page.
  const Case cases[] = {
      {"/index.html", true},
      {"/assets/a-1.js", true},
      {"/about.html", true},
      {"/index.htm", false},
      {"/index.html/", false},
      {"index.html", false},
      {"/INDEX.html", false},
      {"", false},
      {"/", false},
      {"/assets/a-1.js ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(find(table, c.key).has_value(), c.found) << c.key;
  // This is the length of the original file, 18 bytes, and not that of the compressed value.
  EXPECT_EQ(find(table, "/index.html")->decoded_size, bytes("<html>entry</html>").size());
  EXPECT_EQ(get(table, "/assets/b-2.js"), bytes("console.log(2)"));
}

TEST_F(FixtureTable, ListsGlobalHashesThenThePagesOwn) {
  auto index = script_hashes_for(table, "/index.html");
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0], pack::script_hash(bytes("console.log(1)")));
  EXPECT_EQ(index[1], pack::script_hash(bytes("console.log(2)")));
  // A page without a record gets the global list rather than an empty one, so its policy still
  // allows the stored scripts.
  EXPECT_EQ(script_hashes_for(table, "/not-a-page"), index) << "unknown page: global list only";
}

}  // namespace
}  // namespace olvy_os::context::asset_table
