#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace olvy_os::context::mime {

// The MIME type of an asset: the bytes' signature where they have one (PNG,
// JPEG, GIF, WebP, MP3, Ogg, WAV, MP4, ICO, WOFF, WOFF2, WebAssembly), else
// the key's extension ("js" -> "text/javascript", ...), else "text/html".
std::string_view type_for(std::string_view key, std::span<const std::uint8_t> bytes);

// The type the extension alone gives ("text/html" for an unknown one).
std::string_view type_for_extension(std::string_view key);

// The type the leading bytes give, or empty when they carry no known signature.
std::string_view type_for_signature(std::span<const std::uint8_t> bytes);

}  // namespace olvy_os::context::mime
