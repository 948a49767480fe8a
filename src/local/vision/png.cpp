#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <libdeflate.h>

#include "local/vision/capture.hpp"
#include "local/vision/png_writer.hpp"

namespace olvy_os::local::vision {
namespace {

std::uint8_t* put_u32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
  return out + 4;
}

// A chunk's length and type at `out`, its `length` data bytes after them
// already in place, then the CRC-32 of type and data. Returns the end.
std::uint8_t* close_chunk(std::uint8_t* out, std::string_view type, std::size_t length) {
  std::uint8_t* typed = put_u32(out, static_cast<std::uint32_t>(length));
  std::memcpy(typed, type.data(), 4);
  std::uint8_t* end = typed + 4 + length;
  return put_u32(end, libdeflate_crc32(0, typed, 4 + length));
}

constexpr std::size_t png_max_dimension = 0x7FFF'FFFF;
constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t header_chunk_size = 4 + 4 + 13 + 4;
// Signature, IHDR, and the IDAT chunk's length and type before its data.
constexpr std::size_t data_offset = signature.size() + header_chunk_size + 8;
// The IDAT chunk's CRC and the empty IEND chunk.
constexpr std::size_t trailer_size = 4 + 12;

// Grows without shrinking: a kept buffer of the right size is used as it is,
// without being zero-filled again.
void make_room(std::vector<std::uint8_t>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
}

std::mutex kept_mutex;
std::optional<PngWork> kept_work;

}  // namespace

void PngWork::FreeCompressor::operator()(libdeflate_compressor* c) const {
  libdeflate_free_compressor(c);
}

KeptPngWork::KeptPngWork() {
  std::lock_guard lock(kept_mutex);
  if (kept_work) {
    work_ = std::move(*kept_work);
    kept_work.reset();
  }
}

KeptPngWork::~KeptPngWork() {
  // Frames are at most `max_side` on the longer side; a larger image's
  // buffers are not worth holding on to.
  const std::size_t largest_frame = (max_side * 4 + 1) * max_side;
  if (work_.scanlines.size() > largest_frame) return;
  std::lock_guard lock(kept_mutex);
  if (!kept_work) kept_work = std::move(work_);
}

std::expected<void, std::string> PngWork::start(std::size_t w, std::size_t h) {
  if (w == 0 || h == 0) return std::unexpected(std::string("PNG header: the image has no pixels"));
  if (w > png_max_dimension || h > png_max_dimension ||
      w > std::numeric_limits<std::size_t>::max() / 4 / h) {
    return std::unexpected(std::string("PNG header: the image is too large"));
  }
  width = w;
  height = h;
  file_size = 0;
  make_room(scanlines, (w * 4 + 1) * h);
  return {};
}

// Every row with the Sub filter: each byte less the same channel of the pixel
// to its left.
void PngWork::put_row(std::size_t y, const std::uint8_t* row) {
  const std::size_t bytes = width * 4;
  std::uint8_t* line = scanlines.data() + y * (bytes + 1);
  line[0] = 1;  // Sub
  for (std::size_t i = 0; i < 4; ++i) line[1 + i] = row[i];
  for (std::size_t i = 4; i < bytes; ++i) {
    line[1 + i] = static_cast<std::uint8_t>(row[i] - row[i - 4]);
  }
}

// One zlib stream in one IDAT chunk, compressed straight into its place in
// the file.
std::expected<std::span<const std::uint8_t>, std::string> PngWork::finish() {
  const std::size_t row_bytes = width * 4 + 1;
  const std::size_t filtered_size = row_bytes * height;
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(1));
  if (!compressor) return std::unexpected(std::string("PNG write: no memory for the compressor"));
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered_size);
  make_room(file, data_offset + bound + trailer_size);
  const std::size_t packed = libdeflate_zlib_compress(
      compressor.get(), scanlines.data(), filtered_size, file.data() + data_offset, bound);
  if (packed == 0)
    return std::unexpected(std::string("PNG write: the image data did not compress"));
  if (packed > std::numeric_limits<std::uint32_t>::max() >> 1) {
    return std::unexpected(std::string("PNG write: the image data is too large"));
  }

  std::uint8_t* at = std::copy(signature.begin(), signature.end(), file.data());
  std::uint8_t* header = at + 8;
  header = put_u32(header, static_cast<std::uint32_t>(width));
  header = put_u32(header, static_cast<std::uint32_t>(height));
  const std::uint8_t rest[] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive, no interlace
  std::memcpy(header, rest, sizeof rest);
  at = close_chunk(at, "IHDR", 13);
  at = close_chunk(at, "IDAT", packed);
  at = close_chunk(at, "IEND", 0);
  file_size = static_cast<std::size_t>(at - file.data());
  return std::span<const std::uint8_t>(file.data(), file_size);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  KeptPngWork work;
  if (auto started = work->start(w, h); !started) return std::unexpected(started.error());
  if (image.pixels.size() != w * h * 4) {
    return std::unexpected(std::string("PNG write: the pixels do not fill the image"));
  }
  for (std::size_t y = 0; y < h; ++y) work->put_row(y, image.pixels.data() + y * w * 4);
  auto file = work->finish();
  if (!file) return std::unexpected(std::move(file.error()));
  return std::vector<std::uint8_t>(file->begin(), file->end());
}

}  // namespace olvy_os::local::vision
