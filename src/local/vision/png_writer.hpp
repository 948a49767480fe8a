#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The PNG writer's working memory and steps, shared by `encode_png` and the
// per-monitor encode that filters rows as the pixel step produces them.
struct libdeflate_compressor;

namespace olvy_os::local::vision {

// Filtered rows and the finished file of one encode.
struct PngWork {
  std::vector<std::uint8_t> scanlines;  // per row: the filter byte, then the filtered pixels
  std::vector<std::uint8_t> file;       // the PNG, `file_size` bytes of it
  std::size_t file_size = 0;
  std::size_t width = 0;
  std::size_t height = 0;
  // Level 1: the fastest that still finds repeats; kept with the buffers
  // because allocating it costs more than a small frame's compression.
  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const;
  };
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;

  // Checks the size and makes room for `height` rows of `width` pixels;
  // "PNG header: …" when no PNG can hold them.
  std::expected<void, std::string> start(std::size_t width, std::size_t height);
  // Row `y` of the scanlines, filled from an RGBA row of the width started.
  void put_row(std::size_t y, const std::uint8_t* rgba);
  // Compresses the scanlines into the file; "PNG write: …" on failure. The
  // bytes stay valid until this work is used again.
  std::expected<std::span<const std::uint8_t>, std::string> finish();
};

// A frame's buffers are megabytes each, and first touching fresh pages costs
// more than filling them: one set is kept between encodes. This takes the
// kept set, or a fresh one while another encode holds it, and keeps it again
// when done.
class KeptPngWork {
 public:
  KeptPngWork();
  ~KeptPngWork();
  KeptPngWork(const KeptPngWork&) = delete;
  KeptPngWork& operator=(const KeptPngWork&) = delete;
  PngWork& operator*() { return work_; }
  PngWork* operator->() { return &work_; }

 private:
  PngWork work_;
};

}  // namespace olvy_os::local::vision
