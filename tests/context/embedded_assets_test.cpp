// The table linked into this program from the interface build: the same table
// the host links.
#include <algorithm>
#include <filesystem>
#include <set>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/asset_table.hpp"
#include "support/build_paths.hpp"
#include "support/temp_dir.hpp"

namespace olvy_os::context {
namespace {

namespace fs = std::filesystem;
using asset_table::embedded_assets;
using olvy_os::testing::read_file;

// Written independently of the packer, so a fault there cannot hide here.
std::string expected_hash(const std::vector<std::uint8_t>& chunk) {
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_Digest(chunk.data(), chunk.size(), digest, &size, EVP_sha256(), nullptr);
  // EVP_EncodeBlock writes 44 characters for a 32-byte digest plus a terminating zero, so 45 bytes
  // must fit. The length it returns leaves out the zero.
  unsigned char b64[64];
  int n = EVP_EncodeBlock(b64, digest, size);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

std::vector<std::string> script_keys() {
  std::vector<std::string> keys;
  for (const auto& entry : embedded_assets().entries) {
    if (entry.key.starts_with("/assets/") && entry.key.ends_with(".js"))
      keys.emplace_back(entry.key);
  }
  return keys;
}

std::string entry_chunk_key() {
  auto index = asset_table::get(embedded_assets(), "/index.html");
  std::string page(index->begin(), index->end());
  auto at = page.find("src=\"/assets/");
  if (at == std::string::npos) return {};
  // Skips the five characters src=" so that the result starts at the slash. For src="/assets/a.js"
  // the function returns /assets/a.js, and it returns an empty string when the page names no such
  // file.
  at += 5;
  return page.substr(at, page.find('"', at) - at);
}

std::vector<std::string> script_src_hashes(const std::string& policy) {
  auto at = policy.find("script-src ");
  auto end = policy.find(';', at);
  // Cutting at the next semicolon keeps hashes that belong to other directives out of the result.
  std::string directive = policy.substr(at, end - at);
  std::vector<std::string> hashes;
  for (std::size_t p = directive.find("'sha256-"); p != std::string::npos;
       p = directive.find("'sha256-", p + 1)) {
    // The closing quote is searched from p + 1, past the opening one, and is included in the copy.
    // With p at 20 and the closing quote at 72, the length is 72 + 1 - 20 = 53, one full hash
    // source.
    hashes.push_back(directive.substr(p, directive.find('\'', p + 1) + 1 - p));
  }
  return hashes;
}

TEST(EmbeddedTable, FindsEveryKeyAtItsOwnEntryAndDecodesIt) {
  const auto& table = embedded_assets();
  // An empty table would pass the loop without checking anything.
  ASSERT_FALSE(table.entries.empty());
  for (const auto& entry : table.entries) {
    auto stored = asset_table::find(table, entry.key);
    ASSERT_TRUE(stored.has_value()) << entry.key;
    // Comparing addresses shows that find returns a view into the blob rather than a copy, and
    // that it chose this entry even if another holds equal bytes.
    EXPECT_EQ(stored->bytes.data(), table.blob.data() + entry.offset) << entry.key;
    EXPECT_EQ(stored->bytes.size(), entry.size) << entry.key;
    EXPECT_TRUE(asset_table::decode(*stored).has_value()) << entry.key;
  }
}

TEST(EmbeddedTable, DoesNotFindAKeyWithOneByteChanged) {
  const auto& table = embedded_assets();
  std::set<std::string_view> real;
  for (const auto& entry : table.entries) real.insert(entry.key);
  for (const auto& entry : table.entries) {
    for (std::size_t i = 0; i < entry.key.size(); ++i) {
      std::string changed(entry.key);
      // Flipping the lowest bit gives the nearest possible wrong key of the same length, at every
      // position in turn.
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      // The change can produce another real key: 2 and 3 differ only in this bit, so a-2.js
      // becomes a-3.js. Such keys are rightly found and are left out.
      if (real.contains(changed)) continue;
      EXPECT_FALSE(asset_table::find(table, changed).has_value()) << changed;
    }
  }
}

TEST(EmbeddedTable, AnswersTheEntryPageForTheRootAndClientRoutes) {
  const AppContext ctx = build_context();
  for (const char* path : {"/", "", "/login", "/mfa/verify", "/reset-password/abc"}) {
    auto response = serve_asset(ctx, path);
    ASSERT_TRUE(response.has_value()) << path << ": " << response.error();
    EXPECT_EQ(response->key, "/index.html") << path;
    EXPECT_EQ(response->mime_type, "text/html") << path;
  }
}

TEST(EmbeddedTable, AnswersTheEntryChunkWithItsHyphensPercentEncoded) {
  std::string key = entry_chunk_key();
  ASSERT_FALSE(key.empty()) << "the entry page names no chunk";
  // Without a hyphen in the key, the encoded path would equal the plain one and the test would
  // prove nothing.
  ASSERT_NE(key.find('-'), std::string::npos);
  std::string encoded;
  for (char c : key) encoded += c == '-' ? std::string("%2D") : std::string(1, c);
  auto response = serve_asset(build_context(), encoded);
  ASSERT_TRUE(response.has_value()) << encoded;
  EXPECT_EQ(response->key, key);
  EXPECT_EQ(response->mime_type, "text/javascript");
  EXPECT_EQ(response->body, asset_table::get(embedded_assets(), key).value());
}

TEST(EmbeddedTable, ListsOnePolicyHashPerScriptChunkOnTheEntryPage) {
  const AppContext ctx = build_context();
  auto page = serve_asset(ctx, "/index.html");
  ASSERT_TRUE(page.has_value());
  const std::string* policy = page->header("Content-Security-Policy");
  ASSERT_NE(policy, nullptr);
  // A multiset keeps repeats, so the counts must agree too: two chunks with equal content need two
  // entries, and one chunk listed twice is an error. A hash for an inline script on the entry page
  // would also break the equality.
  std::multiset<std::string> listed;
  for (auto& hash : script_src_hashes(*policy)) listed.insert(hash);
  std::multiset<std::string> expected;
  for (const auto& key : script_keys()) {
    auto chunk = asset_table::get(embedded_assets(), key);
    ASSERT_TRUE(chunk.has_value()) << key;
    // The hash is taken over the decoded script, since that is the text a browser hashes, and not
    // over the stored stream.
    expected.insert(expected_hash(*chunk));
  }
  // Two empty sets are equal, so the comparison needs at least one script to mean anything.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected);
}

TEST(EmbeddedTable, SendsNoPolicyWithAScriptChunk) {
  const AppContext ctx = build_context();
  for (const auto& key : script_keys()) {
    auto response = serve_asset(ctx, key);
    ASSERT_TRUE(response.has_value()) << key;
    EXPECT_EQ(response->mime_type, "text/javascript") << key;
    EXPECT_EQ(response->header("Content-Security-Policy"), nullptr) << key;
  }
}

// The build's interface folder is moved away while the table serves, and every
// file of it must come back byte for byte from memory.
TEST(EmbeddedTable, ServesTheWholeInterfaceWithNoInterfaceFolderOnDisk) {
  const fs::path dist = OLVY_WEB_DIST_DIR;
  // A sibling name in the same parent folder, so the move is a plain rename and no files are
  // copied.
  const fs::path hidden = std::string(OLVY_WEB_DIST_DIR) + ".hidden-by-test";
  ASSERT_TRUE(fs::is_directory(dist)) << dist;
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    // Keys are built as the packer builds them: a leading slash, then the relative path with
    // forward slashes. The contents are read now because the folder is about to be moved.
    files.emplace_back("/" + item.path().lexically_relative(dist).generic_string(),
                       read_file(item.path()));
  }
  fs::rename(dist, hidden);
  // The destructor moves the folder back on each way out of the test, including an ASSERT that
  // returns early. It is set up right after the rename, before the first check that can fail.
  // Until it runs, the folder is missing for other processes as well.
  struct Restore {
    fs::path from, to;
    ~Restore() { fs::rename(from, to); }
  } restore{hidden, dist};
  ASSERT_FALSE(fs::exists(dist));

  // Built after the move, so setting up the context cannot draw on the folder either.
  const AppContext ctx = build_context();
  // Equal counts cover the other direction: the loop shows that each file is served, and this
  // shows that the table holds no entry beyond them.
  EXPECT_EQ(files.size(), ctx.assets->entries.size());
  for (const auto& [key, content] : files) {
    auto response = serve_asset(ctx, key);
    ASSERT_TRUE(response.has_value()) << key;
    EXPECT_EQ(response->key, key);
    // The file text is made of char, which may be signed. Without the cast, a byte 0xFF would be
    // -1 on one side and 255 on the other.
    EXPECT_TRUE(std::ranges::equal(response->body, content, [](std::uint8_t a, char b) {
      return a == static_cast<std::uint8_t>(b);
    })) << key;
  }
}

}  // namespace
}  // namespace olvy_os::context
