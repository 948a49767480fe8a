/*
 * Drives CappedBody's write callback directly, without a transfer, and checks the bytes taken per
 * call, the body kept and the too_large flag. Both a text body and a byte vector are covered.
 */
#include "curl/transfer.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace olvy_os::curl {
namespace {

// Feeds the chunks through the write callback as libcurl would and answers
// what each call took.
template <typename Body>
std::vector<std::size_t> feed(CappedBody<Body>& received, const std::vector<std::string>& chunks) {
  std::vector<std::size_t> taken;
  // Copies each chunk, which gives the callback a writable buffer.
  for (std::string chunk : chunks) {
    taken.push_back(CappedBody<Body>::on_body(chunk.data(), 1, chunk.size(), &received));
  }
  return taken;
}

TEST(CappedBody, TakesChunksUpToTheCapAndRefusesTheOneThatPassesIt) {
  struct Case {
    std::size_t cap;
    std::vector<std::string> chunks;
    std::vector<std::size_t> taken;
    std::string body;
    bool too_large;
  };
  // A chunk is taken whole or not at all: with cap 5, "abc" fits but "def" would make 6, so it
  // returns 0 and the body stays "abc". Reaching the cap exactly is allowed. The empty chunk also
  // returns 0, so only too_large tells a refusal apart.
  const Case cases[] = {
      {10, {"abc", "def"}, {3, 3}, "abcdef", false},
      {6, {"abc", "def"}, {3, 3}, "abcdef", false},
      {5, {"abc", "def"}, {3, 0}, "abc", true},
      {2, {"abc"}, {0}, "", true},
      {0, {""}, {0}, "", false},
  };
  for (const auto& c : cases) {
    CappedBody<std::string> received(c.cap);
    EXPECT_EQ(feed(received, c.chunks), c.taken) << "cap " << c.cap;
    EXPECT_EQ(received.body, c.body) << "cap " << c.cap;
    EXPECT_EQ(received.too_large, c.too_large) << "cap " << c.cap;
  }
}

TEST(CappedBody, FillsAByteVectorAsItFillsText) {
  CappedBody<std::vector<std::uint8_t>> received(4);
  // Three bytes are held when "ab" arrives; 3 + 2 passes 4, so not even the one byte that would
  // fit is stored.
  EXPECT_EQ(feed(received, {"\x01\xff", "\x7f", "ab"}), (std::vector<std::size_t>{2, 1, 0}));
  EXPECT_EQ(received.body, (std::vector<std::uint8_t>{0x01, 0xff, 0x7f}));
  EXPECT_TRUE(received.too_large);
}

}  // namespace
}  // namespace olvy_os::curl
