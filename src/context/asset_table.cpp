/*
 * Finds files by exact key in a sorted table and restores their bytes, checking them against the
 * recorded size. find yields a view into the blob without copying, and decode turns that view into
 * an owned buffer; get chains the two. The look-ups are binary searches, so they depend on entries
 * and page_hashes being in bytewise order.
 */
#include "context/asset_table.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace olvy_os::context::asset_table {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<StoredAsset> find(const AssetTable& table, std::string_view key) {
  // lower_bound gives the first key not less than the one sought, so a search for "/login" may
  // land on "/login.html"; the equality test below rejects that.
  auto it = std::ranges::lower_bound(table.entries, key, std::less<>{}, &AssetEntry::key);
  if (it == table.entries.end() || it->key != key) return std::nullopt;
  // Widened before adding: with a 64-bit size_t, offset 4294967290 plus size 10 is 4294967300,
  // where 32-bit arithmetic would wrap to 4 and pass the check.
  if (std::size_t{it->offset} + it->size > table.blob.size()) return std::nullopt;
  return StoredAsset{table.blob.subspan(it->offset, it->size), it->decoded_size, it->compressed};
}

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stored,
                                                std::size_t decoded_size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  // The size is known, so the whole file decodes in one call straight into
  // its buffer: no growing, no copy through the decoder's window in pieces.
  std::vector<std::uint8_t> out(decoded_size);
  // The decoder advances these pointers and lowers the counts, so what is left in the counts shows
  // stray input or a short result: a 10-byte file recorded as 12 leaves available_out at 2.
  const std::uint8_t* next_in = stored.data();
  std::size_t available_in = stored.size();
  std::uint8_t* next_out = out.data();
  std::size_t available_out = out.size();
  BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                             &available_out, &next_out, nullptr);
  // One whole stream of exactly the recorded size and nothing after it;
  // anything else is a damaged value.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode(const StoredAsset& stored) {
  if (stored.compressed) return decode(stored.bytes, stored.decoded_size);
  if (stored.bytes.size() != stored.decoded_size) return std::nullopt;
  return std::vector<std::uint8_t>(stored.bytes.begin(), stored.bytes.end());
}

// Folds a missing key and a damaged value into one empty answer; a caller that must tell them
// apart calls find and decode itself.
std::optional<std::vector<std::uint8_t>> get(const AssetTable& table, std::string_view key) {
  auto stored = find(table, key);
  if (!stored) return std::nullopt;
  return decode(*stored);
}

// The strings are views into the table's data, so only the vector itself is new.
std::vector<std::string_view> script_hashes_for(const AssetTable& table, std::string_view page) {
  std::vector<std::string_view> out(table.script_hashes.begin(), table.script_hashes.end());
  auto it = std::ranges::lower_bound(table.page_hashes, page, std::less<>{}, &PageHashes::page);
  if (it != table.page_hashes.end() && it->page == page) {
    out.insert(out.end(), it->hashes.begin(), it->hashes.end());
  }
  return out;
}

}  // namespace olvy_os::context::asset_table
