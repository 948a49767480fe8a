/*
 * Draws a synthetic screenshot of one simulated display from the scenario. capture_display copies
 * the display and the window list under the machine's mutex, then paints with the lock released.
 * It lays down the display's fill colour first and then each window that painted accepts, with
 * to_pixel turning window edges into clamped pixel indexes. The display's capture mode picks which
 * outcome the caller sees: no image, an image without pixel data, a cut-off buffer or a full
 * picture.
 */
#include "platform/sim/screen_capture.hpp"

#include <cmath>

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {
namespace {

// The bounds and fill colour of a window entry that has both, else nothing.
std::optional<std::pair<Rect, Colour>> painted(const nlohmann::json& window) {
  if (!window.is_object()) return std::nullopt;
  auto bounds = window.find("bounds");
  auto fill = window.find("fill");
  if (bounds == window.end() || fill == window.end() || !bounds->is_object() || !fill->is_string())
    return std::nullopt;
  for (const char* key : {"x", "y", "w", "h"}) {
    if (!bounds->contains(key) || !(*bounds)[key].is_number()) return std::nullopt;
  }
  auto text = fill->get<std::string>();
  // Seven characters with hex digits from index 1 on, such as "#1A2b3C"; this check is what keeps
  // std::stoul below from throwing.
  if (text.size() != 7 || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    return std::nullopt;
  }
  // Channel i starts at character 1 + 2 * i: in "#336699", channel(1) reads "66", which is 102.
  auto channel = [&](int i) {
    return static_cast<std::uint8_t>(std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16));
  };
  return std::pair{Rect{(*bounds)["x"].get<double>(), (*bounds)["y"].get<double>(),
                        (*bounds)["w"].get<double>(), (*bounds)["h"].get<double>()},
                   Colour{channel(0), channel(1), channel(2)}};
}

// Pixel index of a point coordinate, clamped into [0, limit].
std::size_t to_pixel(double points, double scale, std::size_t limit) {
  double pixel = std::floor(points * scale);
  // Written as a negation so that NaN also lands on 0; casting NaN or a negative double to
  // std::size_t would be undefined.
  if (!(pixel > 0)) return 0;
  // The result may equal limit because callers use it as an exclusive loop end as well as a start.
  // With scale 2 and limit 100, 10.6 points give 21 and 70 points give 100.
  return pixel >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(pixel);
}

}  // namespace

std::optional<DisplayImage> ScreenCapture::capture_display(DisplayId id) {
  SimDisplay display;
  std::vector<nlohmann::json> windows;
  {
    std::lock_guard lock(machine_.mutex);
    auto found = std::ranges::find(machine_.scenario.displays, id, &SimDisplay::id);
    if (found == machine_.scenario.displays.end()) return std::nullopt;
    display = *found;
    if (machine_.scenario.windows) windows = *machine_.scenario.windows;
  }
  // The caller gets the same empty result as for an unknown display id.
  if (display.capture == CaptureMode::no_image) return std::nullopt;

  DisplayImage image;
  image.width = static_cast<std::size_t>(std::llround(display.bounds.w * display.scale));
  image.height = static_cast<std::size_t>(std::llround(display.bounds.h * display.scale));
  image.bits_per_pixel = display.capture == CaptureMode::bits_per_pixel_24 ? 24 : 32;
  // Pixels take four bytes whatever bits_per_pixel reports, and padding widens each row: width 100
  // with row_padding 16 gives 416 bytes.
  image.bytes_per_row = image.width * 4 + display.row_padding;
  // This mode and the next return the dimensions and row size but leave data empty.
  if (display.capture == CaptureMode::no_data_provider) {
    image.access = PixelAccess::no_data_provider;
    return image;
  }
  if (display.capture == CaptureMode::unreadable) {
    image.access = PixelAccess::unreadable;
    return image;
  }

  // Zeroing the whole buffer also settles the padding bytes, which fill never touches.
  image.data.assign(image.bytes_per_row * image.height, 0);
  auto fill = [&](std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1, Colour colour) {
    for (std::size_t y = y0; y < y1; ++y) {
      std::uint8_t* row = image.data.data() + y * image.bytes_per_row;
      for (std::size_t x = x0; x < x1; ++x) {
        row[4 * x + 0] = colour.b;
        row[4 * x + 1] = colour.g;
        row[4 * x + 2] = colour.r;
        row[4 * x + 3] = 0xFF;
      }
    }
  };
  fill(0, image.width, 0, image.height, display.fill);
  // The list runs front to back, so walking it in reverse paints the front-most window last and
  // lets it cover the others.
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    auto paint = painted(*window);
    if (!paint) continue;
    const auto& [bounds, colour] = *paint;
    // Window bounds share the displays' coordinate space, so the display's origin comes off first.
    // On a display at x 1440 with scale 2, a window at x 1500 and 100 wide covers columns 120 up
    // to 320. A window wholly outside has both edges clamped to the same value and paints nothing.
    fill(to_pixel(bounds.x - display.bounds.x, display.scale, image.width),
         to_pixel(bounds.x + bounds.w - display.bounds.x, display.scale, image.width),
         to_pixel(bounds.y - display.bounds.y, display.scale, image.height),
         to_pixel(bounds.y + bounds.h - display.bounds.y, display.scale, image.height), colour);
  }
  // Height and bytes_per_row keep their full values, so the buffer holds half of what they
  // promise.
  if (display.capture == CaptureMode::short_buffer) image.data.resize(image.data.size() / 2);
  return image;
}

}  // namespace olvy_os::platform::sim
