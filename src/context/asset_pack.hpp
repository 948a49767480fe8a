#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"

// Packing the interface's build output into an asset table: used at build
// time by the table generator and, in memory, by tests that need a table of
// their own. Nothing here runs in the shipped host.
namespace olvy_os::context::asset_pack {

using asset_table::AssetEntry;
using asset_table::AssetTable;
using asset_table::PageHashes;

struct SourceFile {
  std::string key;  // "/" + the path below the build folder, "/" separators
  std::vector<std::uint8_t> bytes;
};

struct PackedEntry {
  std::string key;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t decoded_size = 0;
  bool compressed = true;
};

struct PackedPage {
  std::string page;
  std::vector<std::string> hashes;
};

struct PackedAssets {
  std::vector<std::uint8_t> blob;
  std::vector<PackedEntry> entries;        // sorted bytewise by key
  std::vector<std::string> script_hashes;  // one per ".js" file, in key order
  std::vector<PackedPage> page_hashes;     // one empty list per ".html" file, sorted
};

// Brotli quality used for the table; the best ratio, paid once per interface build.
inline constexpr int default_quality = 11;

// "'sha256-" + base64(SHA-256(bytes)) + "'" as the security policy lists it.
std::string script_hash(std::span<const std::uint8_t> bytes);

// One complete brotli stream holding `bytes`.
std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> bytes,
                                                               int quality);

// True for the formats that are compressed already (woff2, png, jpg, webp):
// brotli would only add a few bytes and a decode, so they are stored as they come.
bool stored_as_is(std::string_view key);

// Every regular file below `folder`, keyed by its path, in key order.
std::expected<std::vector<SourceFile>, std::string> read_folder(
    const std::filesystem::path& folder);

// Compresses every file but those stored as they come (on all cores), lists
// the script hashes and orders the
// entries for look-up. Fails when a key repeats, does not begin with "/", or
// "/index.html" is missing.
std::expected<PackedAssets, std::string> pack(std::vector<SourceFile> files,
                                              int quality = default_quality);

// A packed table held in memory and viewed as an AssetTable.
class InMemoryTable {
 public:
  explicit InMemoryTable(PackedAssets packed);
  InMemoryTable(const InMemoryTable&) = delete;
  InMemoryTable& operator=(const InMemoryTable&) = delete;

  const AssetTable& table() const { return table_; }
  const PackedAssets& packed() const { return packed_; }

 private:
  PackedAssets packed_;
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> script_hashes_;
  std::vector<std::vector<std::string_view>> page_lists_;
  std::vector<PageHashes> pages_;
  AssetTable table_;
};

// `key` as the body of a C++ string literal (octal escapes for anything but
// plain printable ASCII, so no escape can run into the next character).
std::string cpp_string_body(std::string_view key);

// The C++ source defining embedded_assets() over a blob symbol of `blob_size`
// bytes provided by the assembly below.
std::string render_table_source(const PackedAssets& packed, std::string_view blob_symbol);

// Assembly placing the blob file into read-only data under `blob_symbol`.
std::string render_blob_assembly(const std::filesystem::path& blob_file,
                                 std::string_view blob_symbol);

}  // namespace olvy_os::context::asset_pack
