#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A zlib stream for PNG scanlines, written for speed over the last few per
// cent of size: repeats are looked for only at the pixel to the left and the
// pixel above, the two places where a screen picture repeats itself, and each
// block of symbols gets Huffman codes of its own (or is stored when that is
// smaller), so text, flat colour and photographs each pack well.
namespace olvy_os::local::vision {

// The most `zlib_pixels` writes for `size` input bytes.
std::size_t zlib_pixels_bound(std::size_t size);

// Compresses `in`, filtered rows of 4-byte pixels that start `stride` bytes
// apart, into `out`, which holds at least `zlib_pixels_bound(in.size())`
// bytes. Returns the bytes written.
std::size_t zlib_pixels(std::span<const std::uint8_t> in, std::size_t stride, std::uint8_t* out);

}  // namespace olvy_os::local::vision
