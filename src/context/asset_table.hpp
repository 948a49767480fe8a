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

// One file: its URL path and where its brotli stream sits in the blob.
struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/index-AbCd1234.js"
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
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
std::optional<std::span<const std::uint8_t>> find(const AssetTable& table, std::string_view key);

// The bytes of one complete brotli stream, or nothing when the stream is
// damaged, truncated or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stored);

// Look-up and decode together: nothing for a missing key or a damaged value.
std::optional<std::vector<std::uint8_t>> get(const AssetTable& table, std::string_view key);

// The global script hashes followed by those of `page` (nothing more when the
// page has no list of its own).
std::vector<std::string_view> script_hashes_for(const AssetTable& table, std::string_view page);

}  // namespace olvy_os::context::asset_table
