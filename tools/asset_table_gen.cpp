// Packs the interface's build output into the asset table linked into the host:
//   olvy_asset_table_gen <interface build folder> <output folder>
// writes asset_blob.bin (every compressed file back to back), asset_blob.S
// (which embeds the blob) and asset_table.cpp (the index and script hashes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "context/asset_pack.hpp"

namespace {

namespace fs = std::filesystem;
namespace pack = olvy_os::context::asset_pack;

constexpr std::string_view blob_symbol = "olvy_asset_blob";

bool same_content(const fs::path& path, std::string_view content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == content;
}

// Leaves an unchanged file alone, so an interface rebuild with the same output
// recompiles nothing; a changed one is replaced whole.
bool write_if_changed(const fs::path& path, std::string_view content) {
  if (same_content(path, content)) return true;
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

int fail(std::string_view sentence) {
  fmt::print(stderr, "asset table: {}\n", sentence);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return fail("usage: olvy_asset_table_gen <interface build folder> <output folder>");
  fs::path dist = argv[1];
  fs::path out = argv[2];

  auto files = pack::read_folder(dist);
  if (!files) return fail(files.error());
  std::uint64_t decoded = 0;
  for (const auto& file : *files) decoded += file.bytes.size();
  auto packed = pack::pack(std::move(*files));
  if (!packed) return fail(packed.error());

  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return fail(fmt::format("Could not create {}: {}.", out.string(), ec.message()));
  fs::path blob = fs::absolute(out / "asset_blob.bin");
  std::string_view blob_bytes(reinterpret_cast<const char*>(packed->blob.data()),
                              packed->blob.size());
  if (!write_if_changed(blob, blob_bytes) ||
      !write_if_changed(out / "asset_blob.S", pack::render_blob_assembly(blob, blob_symbol)) ||
      !write_if_changed(out / "asset_table.cpp", pack::render_table_source(*packed, blob_symbol))) {
    return fail(fmt::format("Could not write the table into {}.", out.string()));
  }
  fmt::print("asset table: {} files, {} script hashes, {} bytes stored, {} bytes decoded\n",
             packed->entries.size(), packed->script_hashes.size(), packed->blob.size(), decoded);
  return 0;
}
