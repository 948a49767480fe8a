/*
 * Covers the packer from both ends: pack turns a list of source files into sorted entries, one
 * blob and script hashes, and the render functions turn that result into C++ and assembler text.
 * Most tests build their files in memory, while one reads a real temporary folder. The storage
 * test also puts the packed result in an InMemoryTable and reads it back through asset_table, so
 * writer and reader are held to the same layout.
 */
#include "context/asset_pack.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::context::asset_pack {
namespace {

using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(ScriptHash, IsBase64OfTheSha256InQuotes) {
  // Published SHA-256 digests of "" and "abc".
  EXPECT_EQ(script_hash(bytes("")), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash(bytes("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // A 32-byte digest takes 44 base64 characters with padding. With the 8 characters of 'sha256- in
  // front and the closing quote, that makes 53 for input of any length.
  EXPECT_EQ(script_hash(bytes("x")).size(), 53u);
}

TEST(Pack, RefusesInputTheWindowCouldNotUse) {
  struct Case {
    const char* label;
    std::vector<SourceFile> files;
    const char* error_part;
  };
  // The last two cases include /index.html, so a missing entry page cannot be the reason they are
  // refused.
  const Case cases[] = {
      {"no entry page", {{"/assets/a.js", bytes("1")}}, "no index.html"},
      {"repeated key", {{"/index.html", bytes("a")}, {"/index.html", bytes("b")}}, "twice"},
      {"key without slash", {{"/index.html", bytes("a")}, {"x.js", bytes("b")}}, "begin with"},
  };
  for (const auto& c : cases) {
    auto packed = pack(c.files, 1);
    // error() may be read only when there is no value, so the test stops here if a case is
    // accepted.
    ASSERT_FALSE(packed.has_value()) << c.label;
    EXPECT_NE(packed.error().find(c.error_part), std::string::npos)
        << c.label << ": " << packed.error();
  }
}

TEST(Pack, OrdersEntriesByKeyAndHashesEveryScript) {
  // The files are listed out of key order, so a packer that kept the input order would fail the
  // checks below.
  std::vector<SourceFile> files = {
      {"/voice/intro.mp3", bytes("ID3....")}, {"/index.html", bytes("<html></html>")},
      {"/assets/z-9.js", bytes("z()")},       {"/assets/a-1.js", bytes("a()")},
      {"/assets/style.css", bytes("b{}")},    {"/help/index.html", bytes("<p>")},
  };
  auto packed = pack(files, 1);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  std::vector<std::string> keys;
  for (const auto& e : packed->entries) keys.push_back(e.key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"/assets/a-1.js", "/assets/style.css", "/assets/z-9.js",
                                      "/help/index.html", "/index.html", "/voice/intro.mp3"}));
  // Hashes follow key order too: a() comes first although z-9.js was given before it. The
  // stylesheet and the audio file add none.
  EXPECT_EQ(packed->script_hashes,
            (std::vector<std::string>{script_hash(bytes("a()")), script_hash(bytes("z()"))}));
  ASSERT_EQ(packed->page_hashes.size(), 2u);
  EXPECT_EQ(packed->page_hashes[0].page, "/help/index.html");
  EXPECT_EQ(packed->page_hashes[1].page, "/index.html");
  // A page without a script of its own still has a record, with an empty list.
  EXPECT_TRUE(packed->page_hashes[1].hashes.empty());
  // Values sit back to back in key order, each with its file's size.
  std::uint32_t offset = 0;
  for (const auto& e : packed->entries) {
    EXPECT_EQ(e.offset, offset) << e.key;
    offset += e.size;
    // The source file is looked up by key because packing changed the order. Its length is
    // compared with decoded_size, as e.size counts stored bytes, which may be compressed.
    auto file = std::ranges::find(files, e.key, &SourceFile::key);
    ASSERT_NE(file, files.end()) << e.key;
    EXPECT_EQ(e.decoded_size, file->bytes.size()) << e.key;
  }
  // The summed sizes end exactly at the blob's end, so no bytes follow the last value.
  EXPECT_EQ(offset, packed->blob.size());
}

TEST(Pack, StoresCompressedFormatsAsTheyComeAndEverythingElseAsBrotli) {
  struct Case {
    const char* key;
    bool as_is;
  };
  // The choice rests on the file's extension in either letter case. A bare name "png" or a folder
  // called assets.png does not count, and .woff is compressed although .woff2 is not.
  const Case cases[] = {
      {"/assets/onest-400.woff2", true}, {"/assets/logo.png", true},
      {"/assets/photo.JPG", true},       {"/assets/photo.jpeg", true},
      {"/assets/hero.webp", true},       {"/assets/index-ab.js", false},
      {"/assets/index.css", false},      {"/index.html", false},
      {"/assets/font.woff", false},      {"/assets/png", false},
      {"/assets.png/readme", false},
  };
  std::vector<SourceFile> files;
  // Text that brotli shrinks a lot, so a compressed entry cannot pass as stored as it came.
  const std::string body(4'000, 'x');
  for (const auto& c : cases) {
    EXPECT_EQ(stored_as_is(c.key), c.as_is) << c.key;
    // Adding the key makes each file's content different, so a lookup that landed on a neighbour's
    // bytes would be noticed.
    files.push_back({c.key, bytes(body + c.key)});
  }
  auto packed = pack(files, 5);
  ASSERT_TRUE(packed.has_value()) << packed.error();
  // Copied rather than moved, since render_table_source still reads packed at the end.
  InMemoryTable table(*packed);
  for (const auto& c : cases) {
    auto stored = asset_table::find(table.table(), c.key);
    ASSERT_TRUE(stored.has_value()) << c.key;
    EXPECT_EQ(stored->compressed, !c.as_is) << c.key;
    auto original = bytes(body + c.key);
    if (c.as_is) {
      EXPECT_TRUE(std::ranges::equal(stored->bytes, original)) << c.key;
    } else {
      // For /index.html the original is 4,011 bytes, so the stored stream must be under 401.
      EXPECT_LT(stored->bytes.size(), original.size() / 10) << c.key;
    }
    EXPECT_EQ(asset_table::get(table.table(), c.key), original) << c.key;
  }
  // The generated table says which values are stored as they came.
  auto source = render_table_source(*packed, "blob_sym");
  EXPECT_NE(source.find("u, false},"), std::string::npos) << source;
  EXPECT_NE(source.find("u, true},"), std::string::npos) << source;
}

TEST(ReadFolder, KeysFilesByTheirPathBelowTheFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "assets");
  write_file(dir / "index.html", "<html>");
  write_file(dir / "assets" / "index-ab.js", "1");
  auto files = read_folder(dir.path());
  ASSERT_TRUE(files.has_value()) << files.error();
  ASSERT_EQ(files->size(), 2u);
  // Results come back in key order, whatever order the directory was written or listed in.
  EXPECT_EQ((*files)[0].key, "/assets/index-ab.js");
  EXPECT_EQ((*files)[1].key, "/index.html");
  EXPECT_EQ((*files)[1].bytes, bytes("<html>"));
  // A missing folder is an error, not an empty list.
  EXPECT_FALSE(read_folder(dir / "missing").has_value());
}

TEST(RenderSource, EscapesKeysSoNoEscapeRunsIntoTheNextCharacter) {
  EXPECT_EQ(cpp_string_body("/assets/a-1.js"), "/assets/a-1.js");
  EXPECT_EQ(cpp_string_body("a\"b\\c"), "a\\042b\\134c");
  // The literal is split because a hex escape swallows every hex digit after it, so \xA91 would be
  // a single escape. Octal escapes end after three digits, so C3 A9 followed by "1" can be written
  // as \303\2511 and still reads back as three bytes.
  EXPECT_EQ(cpp_string_body("\xC3\xA9"
                            "1"),
            "\\303\\2511");
  EXPECT_EQ(cpp_string_body("a\nb"), "a\\012b");
}

TEST(RenderSource, DeclaresEveryEntryAndTheBlobSymbol) {
  auto packed = pack({{"/index.html", bytes("<html>")}, {"/assets/a-1.js", bytes("a()")}}, 1);
  ASSERT_TRUE(packed.has_value());
  ASSERT_EQ(packed->script_hashes.size(), 1u);
  auto source = render_table_source(*packed, "blob_sym");
  EXPECT_NE(source.find("extern \"C\" const unsigned char blob_sym[];"), std::string::npos);
  // This script was given second but sorts first, so its value starts at offset 0.
  EXPECT_NE(source.find("{\"/assets/a-1.js\", 0u, "), std::string::npos) << source;
  EXPECT_NE(source.find(packed->script_hashes[0]), std::string::npos);
  auto assembly = render_blob_assembly("/tmp/with \"quote\"/blob.bin", "blob_sym");
  EXPECT_NE(assembly.find(".incbin \"/tmp/with \\\"quote\\\"/blob.bin\""), std::string::npos)
      << assembly;
  EXPECT_NE(assembly.find("blob_sym:"), std::string::npos);
}

}  // namespace
}  // namespace olvy_os::context::asset_pack
