#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <libdeflate.h>

#include "local/vision/capture.hpp"

namespace olvy_os::local::vision {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// A chunk: length, type, data, and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, libdeflate_crc32(0, out.data() + type_at, out.size() - type_at));
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// The fastest level: compressing is most of a capture's time, and level 1
// already packs screen pictures tighter than zlib's default level.
libdeflate_compressor* compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> owned(
      libdeflate_alloc_compressor(1));
  return owned.get();
}

constexpr std::size_t png_max_dimension = 0x7FFF'FFFF;

}  // namespace

// Every row with the Sub filter (each byte less the same channel of the pixel
// to its left), one zlib stream in one IDAT chunk.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  if (w == 0 || h == 0) return std::unexpected(std::string("PNG header: the image has no pixels"));
  if (w > png_max_dimension || h > png_max_dimension) {
    return std::unexpected(std::string("PNG header: the image is too large"));
  }
  if (image.pixels.size() != w * h * 4) {
    return std::unexpected(std::string("PNG write: the pixels do not fill the image"));
  }

  const std::size_t stride = w * 4 + 1;
  // Scratch buffers written in full before they are read: left uninitialised.
  const std::size_t filtered_size = stride * h;
  auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filtered_size);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = image.pixels.data() + y * w * 4;
    std::uint8_t* line = filtered.get() + y * stride;
    line[0] = 1;  // Sub
    for (std::size_t i = 0; i < 4; ++i) line[1 + i] = row[i];
    for (std::size_t i = 4; i < w * 4; ++i) {
      line[1 + i] = static_cast<std::uint8_t>(row[i] - row[i - 4]);
    }
  }

  libdeflate_compressor* deflater = compressor();
  if (deflater == nullptr) return std::unexpected(std::string("PNG write: out of memory"));
  const std::size_t bound = libdeflate_zlib_compress_bound(deflater, filtered_size);
  auto compressed = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const std::size_t packed =
      libdeflate_zlib_compress(deflater, filtered.get(), filtered_size, compressed.get(), bound);
  if (packed == 0 || packed > std::numeric_limits<std::uint32_t>::max() >> 1) {
    return std::unexpected(std::string("PNG write: the image data is too large"));
  }

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.reserve(packed + 64);
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(w));
  put_u32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", std::span(compressed.get(), packed));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace olvy_os::local::vision
