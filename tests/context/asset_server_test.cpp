/*
 * Follows a request path through serve to its response: the key it resolves to, the decoded body,
 * the MIME type, the headers, the nonces and the log lines. The fixture packs a new small table
 * for each test and keeps it alive while requests read it by reference. The base policy is a
 * shared constant, and serve's additions to it are read from the response header. Two values are
 * spoiled after packing, which shows that a damaged page falls back while a damaged script is an
 * error.
 */
#include "context/asset_server.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "context/asset_pack.hpp"
#include "log/log.hpp"
#include "support/temp_dir.hpp"

namespace olvy_os::context::asset_server {
namespace {

namespace pack = asset_pack;
using olvy_os::testing::read_file;
using olvy_os::testing::TempDir;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
std::string text(const std::vector<std::uint8_t>& b) {
  return {b.begin(), b.end()};
}

// Both script texts are named because they serve twice, as file contents and as input for the
// hashes expected in the policy.
constexpr std::string_view app_js = "export const app = 1;";
constexpr std::string_view other_js = "export const other = 2;";

// A small table shaped like the real one, with two values damaged on purpose.
std::unique_ptr<pack::InMemoryTable> fixture_table() {
  std::vector<pack::SourceFile> files = {
      {"/index.html", bytes("<html>entry</html>")},
      {"/about.html", bytes("<html>about</html>")},
      {"/docs/index.html", bytes("<html>docs</html>")},
      {"/damaged.html", bytes("<html>damaged</html>")},
      {"/nonce.html", bytes("<script nonce=\"__OLVY_SCRIPT_NONCE__\"></script><script "
                            "nonce=\"__OLVY_SCRIPT_NONCE__\"></script>")},
      {"/assets/app-Ab-1.js", bytes(app_js)},
      {"/assets/broken-2.js", bytes(other_js)},
      {"/assets/logo.png", bytes("\x89PNG\r\n\x1A\npixels")},
      {"/voice/intro.mp3", bytes("ID3\x03 audio")},
  };
  auto packed = pack::pack(std::move(files), 5);
  EXPECT_TRUE(packed.has_value());
  for (const auto& entry : packed->entries) {
    // Only the stored bytes change. Key, offset, size and the script hash taken during packing
    // stay as they were, so the damage appears only when the value is decoded.
    if (entry.key == "/assets/broken-2.js" || entry.key == "/damaged.html") {
      std::fill_n(packed->blob.begin() + entry.offset, entry.size, 0xFF);
    }
  }
  return std::make_unique<pack::InMemoryTable>(std::move(*packed));
}

// script-src starts with 'self' alone, so whatever follows it in a response header was added by
// serve.
const csp::Policy policy{{{"default-src", {"'self'"}}, {"script-src", {"'self'"}}}};

class Serving : public ::testing::Test {
 protected:
  // Must stay above table: members are initialized in declaration order, and table refers into the
  // object owned here.
  std::unique_ptr<pack::InMemoryTable> fixture = fixture_table();
  const asset_table::AssetTable& table = fixture->table();
};

TEST_F(Serving, ResolvesPathsThroughTheFallbacks) {
  struct Case {
    const char* path;
    const char* key;  // nullptr: not found
    const char* mime;
  };
  // A path that matches no file falls back to the entry page, as /login does, after trying its own
  // page: /about finds /about.html and /docs finds /docs/index.html. /damaged has a page that does
  // not decode, so it falls back as well. A file missing or damaged inside /assets/ or /voice/ is
  // an error instead. Percent escapes are decoded in either case, so %2D and %2d both give a
  // hyphen, while the malformed %ZZ ends at the entry page.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},
      {"/login", "/index.html", "text/html"},
      {"/reset-password/3f9a0c", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/about/", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/assets", "/index.html", "text/html"},
      {"/%ZZ", "/index.html", "text/html"},
      {"/damaged", "/index.html", "text/html"},
      {"/assets/app-Ab-1.js", "/assets/app-Ab-1.js", "text/javascript"},
      {"/assets/app-Ab-1.js/", "/assets/app-Ab-1.js", "text/javascript"},
      {"/assets/app%2DAb%2D1.js", "/assets/app-Ab-1.js", "text/javascript"},
      {"/assets/app%2dAb%2d1.js", "/assets/app-Ab-1.js", "text/javascript"},
      {"/assets/logo.png", "/assets/logo.png", "image/png"},
      {"/voice/intro.mp3", "/voice/intro.mp3", "audio/mpeg"},
      {"/assets/missing-3.js", nullptr, nullptr},
      {"/assets/broken-2.js", nullptr, nullptr},
      {"/voice/missing.mp3", nullptr, nullptr},
      {"/assets/app-Ab-1.j", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto response = serve(table, policy, c.path);
    if (c.key == nullptr) {
      // The message can use response->key because the streamed parts are evaluated only when the
      // check fails, and then a response exists.
      EXPECT_FALSE(response.has_value()) << c.path << " answered " << response->key;
      continue;
    }
    ASSERT_TRUE(response.has_value()) << c.path << ": " << response.error();
    EXPECT_EQ(response->key, c.key) << c.path;
    EXPECT_EQ(response->mime_type, c.mime) << c.path;
  }
}

TEST_F(Serving, AnswersTheDecodedBytes) {
  auto chunk = serve(table, policy, "/assets/app-Ab-1.js");
  ASSERT_TRUE(chunk.has_value());
  EXPECT_EQ(text(chunk->body), app_js);
  auto about = serve(table, policy, "/about");
  ASSERT_TRUE(about.has_value());
  EXPECT_EQ(text(about->body), "<html>about</html>");
}

TEST_F(Serving, PutsThePolicyWithTheScriptHashesOnHtmlOnly) {
  auto page = serve(table, policy, "/login");
  ASSERT_TRUE(page.has_value());
  // Asked for in lower case here and in mixed case further down: header names are matched without
  // regard to case.
  const std::string* header = page->header("content-security-policy");
  ASSERT_NE(header, nullptr);
  // Hashes stand in key order, app-Ab-1.js before broken-2.js. The damaged script is still listed,
  // since its hash was taken from the source text.
  std::string hashes = pack::script_hash(bytes(app_js)) + " " + pack::script_hash(bytes(other_js));
  EXPECT_EQ(*header, "default-src 'self'; script-src 'self' " + hashes);

  for (const char* path : {"/assets/app-Ab-1.js", "/assets/logo.png", "/voice/intro.mp3"}) {
    auto response = serve(table, policy, path);
    ASSERT_TRUE(response.has_value()) << path;
    EXPECT_EQ(response->header("Content-Security-Policy"), nullptr) << path;
    // header gives a null pointer for an absent name, so this has to stop the test before the next
    // line dereferences it.
    ASSERT_NE(response->header("Access-Control-Allow-Origin"), nullptr) << path;
    EXPECT_EQ(*response->header("Access-Control-Allow-Origin"), "olvy://localhost") << path;
  }
}

TEST_F(Serving, GivesEveryNoncePlaceholderAFreshNonceThatThePolicyAllows) {
  int counter = 0;
  // A counting generator replaces the random one, so the result shows one call for each
  // placeholder, in page order: n1, then n2.
  auto response =
      serve(table, policy, "/nonce.html", [&] { return "n" + std::to_string(++counter); });
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(text(response->body), "<script nonce=\"n1\"></script><script nonce=\"n2\"></script>");
  const std::string* header = response->header("Content-Security-Policy");
  ASSERT_NE(header, nullptr);
  // Nonces come after the script hashes, in the order in which they were placed in the page.
  EXPECT_TRUE(header->ends_with("'nonce-n1' 'nonce-n2'")) << *header;
}

TEST_F(Serving, AllowsNoNonceWhenNoSecureNonceCouldBeMade) {
  // An empty string from the generator means that no nonce could be made. The page is still
  // answered, but the policy must not gain a nonce source.
  auto response = serve(table, policy, "/nonce.html", [] { return std::string(); });
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->header("Content-Security-Policy")->find("'nonce-"), std::string::npos);
}

TEST(RandomNonce, IsBase64OfSixteenBytesAndChanges) {
  auto a = random_nonce();
  auto b = random_nonce();
  // Base64 turns each started group of 3 bytes into 4 characters: 16 bytes make 6 groups, so 24
  // characters.
  EXPECT_EQ(a.size(), 24u);
  EXPECT_NE(a, b);
}

TEST_F(Serving, LogsAMissingOrDamagedScriptInsteadOfAnsweringTheEntryPage) {
  TempDir dir;
  // Logging has to be pointed at the temporary folder before the first request, or the lines would
  // not be in the file read below.
  log::init(dir.path());
  EXPECT_FALSE(serve(table, policy, "/assets/missing-3.js").has_value());
  EXPECT_FALSE(serve(table, policy, "/assets/broken-2.js").has_value());
  // %0A decodes to a line break. Written raw, it would let a request path start a log line of its
  // own, so the log must show it as the text \x0a.
  auto missing_with_newline = serve(table, policy, "/assets/x%0Aforged.js");
  EXPECT_FALSE(missing_with_newline.has_value());
  std::string logged = read_file(dir / "olvy-os.log");
  // The level tells the two failures apart: a file that is not stored is a warning, one that is
  // stored but does not decode is an error.
  EXPECT_NE(logged.find("[WARN] [assets] No interface file is stored at /assets/missing-3.js."),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("[ERROR] [assets] The stored file /assets/broken-2.js does not decode"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("/assets/x\\x0aforged.js"), std::string::npos) << "escaped: " << logged;
}

// The shell may answer from its main thread while workers read the table.
TEST_F(Serving, ConcurrentRequestsGetTheSameAnswers) {
  const char* paths[] = {"/", "/assets/app-Ab-1.js", "/about", "/voice/intro.mp3"};
  std::vector<std::vector<std::uint8_t>> expected;
  // The reference answers are made on one thread before any worker starts. value() throws if a
  // path fails here, so workers never compare against a missing answer.
  for (const char* path : paths) expected.push_back(serve(table, policy, path).value().body);
  std::atomic<int> mismatches{0};
  {
    // The inner block makes the threads join before the counter is read. They capture locals by
    // reference, so these must outlive them.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int round = 0; round < 25; ++round) {
          for (std::size_t i = 0; i < std::size(paths); ++i) {
            auto response = serve(table, policy, paths[i]);
            // Workers only count differences, and the check is made once after the join. In all, 4
            // threads by 25 rounds by 4 paths gives 400 requests.
            if (!response || response->body != expected[i]) ++mismatches;
          }
        }
      });
    }
  }
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace olvy_os::context::asset_server
