#include "context/asset_pack.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include <brotli/encode.h>
#include <fmt/format.h>
#include <openssl/evp.h>

namespace olvy_os::context::asset_pack {
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.ends_with(tail);
}

std::expected<std::vector<std::uint8_t>, std::string> read_bytes(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("Could not open {} for reading.", path.string()));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fmt::format("Could not read {}.", path.string()));
  return bytes;
}

void emit_string_list(std::string& out, std::string_view name,
                      const std::vector<std::string>& values) {
  if (values.empty()) {
    out += fmt::format("constexpr std::span<const std::string_view> {}{{}};\n\n", name);
    return;
  }
  out += fmt::format("constexpr std::string_view {}_items[] = {{\n", name);
  for (const auto& value : values) out += fmt::format("    \"{}\",\n", cpp_string_body(value));
  out +=
      fmt::format("}};\nconstexpr std::span<const std::string_view> {0}{{{0}_items}};\n\n", name);
}

}  // namespace

std::string script_hash(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
  std::string encoded(4 * ((digest_size + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, digest_size);
  encoded.resize(static_cast<std::size_t>(n));
  return fmt::format("'sha256-{}'", encoded);
}

std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> bytes,
                                                               int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             bytes.data(), &size, out.data())) {
    return std::unexpected(fmt::format("Brotli could not compress {} bytes.", bytes.size()));
  }
  out.resize(size);
  return out;
}

bool stored_as_is(std::string_view key) {
  static constexpr std::string_view packed_formats[] = {".woff2", ".png", ".jpg", ".jpeg", ".webp"};
  auto dot = key.rfind('.');
  if (dot == std::string_view::npos || key.find('/', dot) != std::string_view::npos) return false;
  std::string extension(key.substr(dot));
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(packed_formats, extension) != std::end(packed_formats);
}

std::expected<std::vector<SourceFile>, std::string> read_folder(
    const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    return std::unexpected(
        fmt::format("The interface build folder {} does not exist; build the interface first.",
                    folder.string()));
  }
  std::vector<SourceFile> files;
  std::filesystem::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto bytes = read_bytes(it->path());
    if (!bytes) return std::unexpected(bytes.error());
    auto relative = it->path().lexically_relative(folder).generic_string();
    files.push_back({"/" + relative, std::move(*bytes)});
  }
  if (ec) {
    return std::unexpected(
        fmt::format("Could not list the folder {}: {}.", folder.string(), ec.message()));
  }
  std::ranges::sort(files, {}, &SourceFile::key);
  return files;
}

std::expected<PackedAssets, std::string> pack(std::vector<SourceFile> files, int quality) {
  std::ranges::sort(files, {}, &SourceFile::key);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].key.starts_with('/')) {
      return std::unexpected(fmt::format("The key '{}' does not begin with '/'.", files[i].key));
    }
    if (i > 0 && files[i].key == files[i - 1].key) {
      return std::unexpected(fmt::format("The key '{}' appears twice.", files[i].key));
    }
  }
  if (!std::ranges::binary_search(files, std::string_view("/index.html"), std::less<>{},
                                  &SourceFile::key)) {
    return std::unexpected(
        "The interface build has no index.html, so the window would have nothing to show.");
  }

  // Quality 11 is slow; spread the files over every core.
  std::vector<std::expected<std::vector<std::uint8_t>, std::string>> stored(files.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      stored[i] = stored_as_is(files[i].key) ? decltype(stored)::value_type(files[i].bytes)
                                             : compress(files[i].bytes, quality);
    }
  };
  {
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<std::jthread> pool;
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
  }

  PackedAssets packed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!stored[i]) {
      return std::unexpected(fmt::format("{}: {}", files[i].key, stored[i].error()));
    }
    const auto& value = *stored[i];
    if (packed.blob.size() + value.size() > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected("The compressed interface does not fit in 4 GiB.");
    }
    if (files[i].bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(fmt::format("{} is larger than 4 GiB.", files[i].key));
    }
    packed.entries.push_back({files[i].key, static_cast<std::uint32_t>(packed.blob.size()),
                              static_cast<std::uint32_t>(value.size()),
                              static_cast<std::uint32_t>(files[i].bytes.size()),
                              !stored_as_is(files[i].key)});
    packed.blob.insert(packed.blob.end(), value.begin(), value.end());
    if (ends_with(files[i].key, ".js")) packed.script_hashes.push_back(script_hash(files[i].bytes));
    if (ends_with(files[i].key, ".html")) packed.page_hashes.push_back({files[i].key, {}});
  }
  return packed;
}

InMemoryTable::InMemoryTable(PackedAssets packed) : packed_(std::move(packed)) {
  for (const auto& entry : packed_.entries) {
    entries_.push_back({entry.key, entry.offset, entry.size, entry.decoded_size, entry.compressed});
  }
  script_hashes_.assign(packed_.script_hashes.begin(), packed_.script_hashes.end());
  for (const auto& page : packed_.page_hashes) {
    page_lists_.emplace_back(page.hashes.begin(), page.hashes.end());
  }
  for (std::size_t i = 0; i < packed_.page_hashes.size(); ++i) {
    pages_.push_back({packed_.page_hashes[i].page, page_lists_[i]});
  }
  table_ = AssetTable{packed_.blob, entries_, script_hashes_, pages_};
}

std::string cpp_string_body(std::string_view key) {
  std::string out;
  for (unsigned char c : key) {
    bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\{:03o}", c);
    }
  }
  return out;
}

std::string render_table_source(const PackedAssets& packed, std::string_view blob_symbol) {
  std::string out = fmt::format(
      "// Generated from the interface build by olvy_asset_table_gen. Do not edit.\n"
      "#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
      "#include \"context/asset_table.hpp\"\n\n"
      "extern \"C\" const unsigned char {}[];\n\n"
      "namespace olvy_os::context::asset_table {{\nnamespace {{\n\n",
      blob_symbol);
  out += "constexpr AssetEntry entries[] = {\n";
  for (const auto& entry : packed.entries) {
    out += fmt::format("    {{\"{}\", {}u, {}u, {}u, {}}},\n", cpp_string_body(entry.key),
                       entry.offset, entry.size, entry.decoded_size, entry.compressed);
  }
  out += "};\n\n";
  emit_string_list(out, "script_hashes", packed.script_hashes);
  for (std::size_t i = 0; i < packed.page_hashes.size(); ++i) {
    emit_string_list(out, fmt::format("page_{}", i), packed.page_hashes[i].hashes);
  }
  if (packed.page_hashes.empty()) {
    out += "constexpr std::span<const PageHashes> pages{};\n\n";
  } else {
    out += "constexpr PageHashes page_items[] = {\n";
    for (std::size_t i = 0; i < packed.page_hashes.size(); ++i) {
      out +=
          fmt::format("    {{\"{}\", page_{}}},\n", cpp_string_body(packed.page_hashes[i].page), i);
    }
    out += "};\nconstexpr std::span<const PageHashes> pages{page_items};\n\n";
  }
  out += fmt::format(
      "constinit const AssetTable table{{\n"
      "    std::span<const std::uint8_t>({}, {}u), entries, script_hashes, pages}};\n\n"
      "}}  // namespace\n\n"
      "const AssetTable& embedded_assets() {{ return table; }}\n\n"
      "}}  // namespace olvy_os::context::asset_table\n",
      blob_symbol, packed.blob.size());
  return out;
}

std::string render_blob_assembly(const std::filesystem::path& blob_file,
                                 std::string_view blob_symbol) {
  std::string path;
  for (char c : blob_file.string()) {
    if (c == '"' || c == '\\') path += '\\';
    path += c;
  }
  // The blob is read by the assembler, so the compiler never sees megabytes of
  // array initialisers.
  return fmt::format(
      "/* Generated from the interface build by olvy_asset_table_gen. Do not edit. */\n"
      "    .section .rodata.olvy_assets,\"a\",@progbits\n"
      "    .balign 16\n"
      "    .globl {0}\n"
      "    .hidden {0}\n"
      "    .type {0}, @object\n"
      "{0}:\n"
      "    .incbin \"{1}\"\n"
      "    .size {0}, . - {0}\n"
      "    .section .note.GNU-stack,\"\",@progbits\n",
      blob_symbol, path);
}

}  // namespace olvy_os::context::asset_pack
