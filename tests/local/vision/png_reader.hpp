#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spng.h>

// Decodes the base64 PNGs the capture hands out, so tests look at pixels.
namespace olvy_os::testing {

struct DecodedPng {
  std::size_t width = 0;
  std::size_t height = 0;
  int color_type = 0;
  int bit_depth = 0;
  std::vector<std::uint8_t> rgba;

  // The pixel at column x, row y as 0xRRGGBBAA.
  std::uint32_t at(std::size_t x, std::size_t y) const;
};

// Fails the calling test (and answers an empty image) on malformed input.
DecodedPng decode_png_base64(const std::string& text);

inline std::uint32_t DecodedPng::at(std::size_t x, std::size_t y) const {
  const std::uint8_t* p = rgba.data() + (y * width + x) * 4;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

inline DecodedPng decode_png_base64(const std::string& text) {
  DecodedPng out;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  EXPECT_GE(n, 0) << "not base64";
  if (n < 0) return out;
  std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  bytes.resize(static_cast<std::size_t>(n) - padding);

  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr header{};
  EXPECT_EQ(spng_get_ihdr(ctx.get(), &header), 0);
  out.width = header.width;
  out.height = header.height;
  out.color_type = header.color_type;
  out.bit_depth = header.bit_depth;
  std::size_t size = 0;
  EXPECT_EQ(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size), 0);
  out.rgba.resize(size);
  EXPECT_EQ(spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, 0), 0);
  return out;
}

}  // namespace olvy_os::testing
