#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace olvy_os::context {

inline constexpr std::size_t window_icon_side = 32;
inline constexpr std::size_t window_icon_bytes = window_icon_side * window_icon_side * 4;

// The default window icon: 32 x 32 pixels, RGBA, rows top to bottom, not
// premultiplied. Static data; valid for the process's life.
std::span<const std::uint8_t, window_icon_bytes> default_window_icon();

}  // namespace olvy_os::context
