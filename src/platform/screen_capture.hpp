#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/displays.hpp"

namespace olvy_os::platform {

// Whether the pixels of a captured image could be reached.
enum class PixelAccess {
  readable,          // `data` holds what the image's provider gave
  no_data_provider,  // the image has no pixel provider
  unreadable,        // copying the provider's bytes failed
};

// A captured display exactly as the system hands it over: rows top to bottom,
// `bytes_per_row` apart (which may exceed width × 4); for 32 bits per pixel each
// pixel is blue, green, red, alpha in memory order. `data` may be shorter than
// the declared size; callers check before reading.
struct DisplayImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t bytes_per_row = 0;
  std::size_t bits_per_pixel = 0;
  PixelAccess access = PixelAccess::readable;
  std::vector<std::uint8_t> data;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // A picture of the whole display at its native pixel size, or nullopt when
  // the system returns no image (unknown display, permission missing). Slow and
  // blocking: blocking-pool threads only, never the main thread.
  virtual std::optional<DisplayImage> capture_display(DisplayId id) = 0;
};

}  // namespace olvy_os::platform
