#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

// Minisign signatures: a two-line public-key file and a four-line signature
// file, both handed over as base64 of their text. Both forms of the file
// signature are checked: "Ed" signs the bytes themselves, "ED" their
// BLAKE2b-512 hash. The trusted comment is covered by the global signature.
namespace olvy_os::updater::minisign {

// Succeeds when `signature_base64` is a signature of `bytes` by the key of
// `public_key_base64`, made with that key's id, whose trusted comment is
// unaltered. Otherwise one sentence saying which check failed. Any thread.
std::expected<void, std::string> verify(std::span<const std::uint8_t> bytes,
                                        std::string_view signature_base64,
                                        std::string_view public_key_base64);

}  // namespace olvy_os::updater::minisign
