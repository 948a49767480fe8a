/*
 * Picks a MIME type for an asset from two constant tables. type_for tries the leading bytes first
 * and falls back to the key's extension, except for ".svg" keys, which skip the byte check. Both
 * tables are scanned in order and the first match wins. The returned views point at string
 * literals, so they stay valid after the key and bytes are gone.
 */
#include "context/mime.hpp"

#include <algorithm>
#include <array>

namespace olvy_os::context::mime {
namespace {

// False when the bytes end before the magic does, so short or empty assets simply match nothing.
// The cast matters where char is signed: "\x89" would otherwise compare as -119 against the byte
// 137.
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view magic) {
  if (bytes.size() < at + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// A magic text expected at byte offset `at`. Magics that hold zero bytes need an explicit length
// in the table, or the view would end at the first zero.
struct Signature {
  std::size_t at;
  std::string_view magic;
  std::string_view type;
};

// The ".svg" rule below needs no signature: SVG is text and goes by extension.
constexpr std::array<Signature, 16> signatures{{
    {0, "\x89PNG\r\n\x1A\n", "image/png"},
    {0, "\xFF\xD8\xFF", "image/jpeg"},
    {0, "GIF87a", "image/gif"},
    {0, "GIF89a", "image/gif"},
    {8, "WEBP", "image/webp"},
    {0, "ID3", "audio/mpeg"},
    {0, "\xFF\xFB", "audio/mpeg"},
    {0, "\xFF\xF3", "audio/mpeg"},
    {0, "\xFF\xF2", "audio/mpeg"},
    {0, "OggS", "audio/ogg"},
    {8, "WAVE", "audio/wav"},
    {4, "ftyp", "video/mp4"},
    {0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {0, "wOFF", "font/woff"},
    {0, "wOF2", "font/woff2"},
    {0, std::string_view("\x00\x61\x73\x6D", 4), "application/wasm"},
}};

// An extension without its dot. The comparison is exact, so "JS" does not match "js".
struct Extension {
  std::string_view ext;
  std::string_view type;
};

constexpr std::array<Extension, 16> extensions{{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"rtf", "application/rtf"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
}};

}  // namespace

std::string_view type_for_signature(std::span<const std::uint8_t> bytes) {
  for (const auto& sig : signatures) {
    // Offset 8 stands for "inside a RIFF container" here; a new signature at that offset would
    // also be required to start with "RIFF".
    if (sig.at == 8 && !starts_with(bytes, 0, "RIFF")) continue;  // WebP and WAV live in RIFF
    if (starts_with(bytes, sig.at, sig.magic)) return sig.type;
  }
  return {};
}

std::string_view type_for_extension(std::string_view key) {
  auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Only the text after the last dot counts: "app.min.js" gives "js", and a key ending in a dot
  // gives an empty extension that matches no entry.
  auto ext = key.substr(dot + 1);
  for (const auto& e : extensions) {
    if (e.ext == ext) return e.type;
  }
  return "text/html";
}

std::string_view type_for(std::string_view key, std::span<const std::uint8_t> bytes) {
  if (!key.ends_with(".svg")) {
    if (auto sniffed = type_for_signature(bytes); !sniffed.empty()) return sniffed;
  }
  return type_for_extension(key);
}

}  // namespace olvy_os::context::mime
