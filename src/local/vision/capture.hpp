#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/display_map.hpp"
#include "local/watch/frames.hpp"
#include "platform/displays.hpp"
#include "platform/screen_capture.hpp"
#include "platform/services.hpp"

namespace olvy_os::command {
class App;
}

// Screen capture: every monitor (or one named in free text) as a PNG, with
// this app's own windows painted out and monitors showing an off-limits
// application left unphotographed. Holds no state; any blocking-pool thread.
namespace olvy_os::local::vision {

// The outcome for one monitor: an image or a `refused` sentence, never both.
struct DisplayCapture {
  std::size_t monitor = 0;
  std::string label;
  std::optional<std::string> png_base64;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> refused;
  friend bool operator==(const DisplayCapture&, const DisplayCapture&) = default;
};

// monitor, label, png_base64 (when present), width, height, refused (when present).
void to_json(nlohmann::ordered_json& out, const DisplayCapture& capture);

struct CaptureResult {
  std::vector<DisplayCapture> displays;  // left to right
  std::string png_base64;                // the top-level image
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// displays, png_base64, width, height.
void to_json(nlohmann::ordered_json& out, const CaptureResult& result);

// The longest side of any image handed out.
inline constexpr std::size_t max_side = 1568;

// The colour own windows are painted with.
inline constexpr std::uint8_t mask_level = 0x1A;

// 8-bit RGBA, rows top to bottom without gaps.
struct RgbaImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The image as RGBA, or the sentence that refuses the monitor.
std::expected<RgbaImage, std::string> to_rgba(const platform::DisplayImage& image);

// Paints `windows` (in points relative to the display's origin) over `image`
// of a display `width_pt` × `height_pt` points. Pixel rectangles saturate, so
// a window reaching past any edge is clipped, never wrapped.
void mask_windows(RgbaImage& image, const std::vector<display_map::Rect>& windows, double width_pt,
                  double height_pt);

// Box-filtered to at most `max_side` on the longer side; smaller images as they are.
RgbaImage downscale(RgbaImage image);

// The whole pixel step in one pass over the captured rows: `to_rgba`, then
// `mask_windows`, then `downscale`, giving the same pixels without building
// the full-size RGBA copy.
std::expected<RgbaImage, std::string> convert_mask_downscale(
    const platform::DisplayImage& image, const std::vector<display_map::Rect>& windows,
    double width_pt, double height_pt);

// The image as an 8-bit RGBA PNG, or "PNG header: …" / "PNG write: …".
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

// Standard base64 with padding.
std::string base64(std::span<const std::uint8_t> bytes);
std::string base64(const std::vector<std::uint8_t>& bytes);

// Captures one display and encodes it, painting out the `own_windows` (global
// points) that overlap it. A monitor-level failure comes back as a refused
// entry; a PNG encoder failure as the error, which ends the whole capture.
std::expected<DisplayCapture, std::string> encode_display(
    platform::ScreenCapture& screen, const display_map::DisplayInfo& display,
    const std::vector<display_map::Rect>& own_windows);

// Whether a window overlaps a display by a positive area.
bool overlaps(const display_map::Rect& window, const display_map::Rect& display);

// The whole capture over the machine, after the permission is settled.
std::expected<CaptureResult, std::string> capture_screen(const platform::Services& machine,
                                                         const std::optional<std::string>& monitor);

// Asks for Screen Recording (a card may wait for the user), then captures.
// Blocking pool only.
std::expected<CaptureResult, std::string> capture_screen_blocking(
    const command::App& app, const std::optional<std::string>& monitor);

// An answer built from a watch session's frames, or nothing when they do not
// answer the request.
std::optional<CaptureResult> from_cached(const std::vector<watch::CachedFrame>& frames,
                                         const std::optional<std::string>& monitor,
                                         platform::Displays& displays);

}  // namespace olvy_os::local::vision
