#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The web interface's files, compressed into the executable at build time and
// read from memory. Everything here is immutable static data: any thread may
// read it at any time.
namespace olvy_os::context::asset_table {

// One file: its URL path, where its stored value sits in the blob, and the
// size of the file. The value is a brotli stream, or for a format that is
// compressed already (fonts, images) the file itself.
struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/index-AbCd1234.js"
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t decoded_size = 0;
  bool compressed = true;
};

// The stored value of one entry and the size it decodes to.
struct StoredAsset {
  std::span<const std::uint8_t> bytes;
  std::uint32_t decoded_size = 0;
  bool compressed = true;
};

// The script hashes that apply to one HTML page beyond the global list.
struct PageHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  std::span<const std::uint8_t> blob;               // every stored value, back to back
  std::span<const AssetEntry> entries;              // sorted bytewise by key
  std::span<const std::string_view> script_hashes;  // "'sha256-<base64>'", one per script
  std::span<const PageHashes> page_hashes;          // sorted bytewise by page
};

// The table linked into this program (generated from the interface build).
const AssetTable& embedded_assets();

// The stored (compressed) value of `key`, exact match only; nothing when the
// key is absent. No allocation.
std::optional<StoredAsset> find(const AssetTable& table, std::string_view key);

// The `decoded_size` bytes of one complete brotli stream, or nothing when the
// stream is damaged, truncated, followed by stray bytes or decodes to any
// other size.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stored,
                                                std::size_t decoded_size);
// The file of a stored value: the brotli stream decoded, or a value stored
// as it came, copied when it has the recorded size.
std::optional<std::vector<std::uint8_t>> decode(const StoredAsset& stored);

// Look-up and decode together: nothing for a missing key or a damaged value.
std::optional<std::vector<std::uint8_t>> get(const AssetTable& table, std::string_view key);

// The global script hashes followed by those of `page` (nothing more when the
// page has no list of its own).
std::vector<std::string_view> script_hashes_for(const AssetTable& table, std::string_view page);

}  // namespace olvy_os::context::asset_table
