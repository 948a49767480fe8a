#include "context/window_icon.hpp"

#include <array>

namespace olvy_os::context {
namespace {

// A violet disc with a lighter ring, drawn at compile time so no image file has
// to travel with the sources. Edges are softened by 4 x 4 supersampling.
constexpr std::array<std::uint8_t, window_icon_bytes> draw_icon() {
  std::array<std::uint8_t, window_icon_bytes> px{};
  constexpr int samples = 4;
  constexpr int scale = static_cast<int>(window_icon_side) * samples;  // 128 units per side
  constexpr int center = scale / 2;
  constexpr int outer = 60 * 60, ring = 48 * 48;
  for (std::size_t y = 0; y < window_icon_side; ++y) {
    for (std::size_t x = 0; x < window_icon_side; ++x) {
      int in_disc = 0, in_core = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          int dx = static_cast<int>(x) * samples + sx - center;
          int dy = static_cast<int>(y) * samples + sy - center;
          int d2 = dx * dx + dy * dy;
          if (d2 <= outer) ++in_disc;
          if (d2 <= ring) ++in_core;
        }
      }
      constexpr int total = samples * samples;
      int ring_part = in_disc - in_core;
      auto mix = [&](int core, int edge) {
        return in_disc == 0 ? 0 : (core * in_core + edge * ring_part) / in_disc;
      };
      std::size_t i = (y * window_icon_side + x) * 4;
      px[i + 0] = static_cast<std::uint8_t>(mix(0x6D, 0xB8));
      px[i + 1] = static_cast<std::uint8_t>(mix(0x4A, 0xA6));
      px[i + 2] = static_cast<std::uint8_t>(mix(0xFF, 0xFF));
      px[i + 3] = static_cast<std::uint8_t>(in_disc * 255 / total);
    }
  }
  return px;
}

constexpr auto icon_pixels = draw_icon();

}  // namespace

std::span<const std::uint8_t, window_icon_bytes> default_window_icon() {
  return icon_pixels;
}

}  // namespace olvy_os::context
