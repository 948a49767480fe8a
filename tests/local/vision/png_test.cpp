#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "local/vision/capture.hpp"
#include "local/vision/png_reader.hpp"

namespace olvy_os::local::vision {
namespace {

using olvy_os::testing::decode_png_base64;

struct Noise {
  std::uint32_t seed;
  std::uint8_t operator()() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  }
};

using Painter = std::function<void(std::size_t x, std::size_t y, std::uint8_t* pixel)>;

RgbaImage paint(std::size_t w, std::size_t h, const Painter& painter) {
  RgbaImage image{.width = w, .height = h, .pixels = std::vector<std::uint8_t>(w * h * 4)};
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) painter(x, y, &image.pixels[(y * w + x) * 4]);
  }
  return image;
}

// Pictures that drive every kind of block and repeat a compressor produces:
// flat colour and runs of every length, rows copied from the row above,
// noise that is cheapest stored, a mix in one picture, and rows wider than
// the compressor's window.
TEST(PngWriter, PicturesOfEveryKindDecodeToExactlyTheirPixels) {
  Noise noise{5};
  std::vector<std::uint8_t> first_row(777 * 4);
  for (auto& byte : first_row) byte = noise();
  struct Case {
    const char* name;
    std::size_t w, h;
    Painter painter;
  };
  const std::vector<Case> cases{
      {"flat", 640, 400,
       [](std::size_t, std::size_t, std::uint8_t* p) {
         p[0] = 0x1A, p[1] = 0x1A, p[2] = 0x1A, p[3] = 0xFF;
       }},
      {"runs of every length", 1500, 40,
       [](std::size_t x, std::size_t y, std::uint8_t* p) {
         // Run n (1, 2, 3, …) is n pixels of one colour.
         std::size_t run = 1, start = 0;
         const std::size_t at = y * 1500 + x;
         while (start + run <= at) start += run++;
         p[0] = static_cast<std::uint8_t>(run * 37), p[1] = static_cast<std::uint8_t>(run);
         p[2] = 0, p[3] = static_cast<std::uint8_t>(255 - run % 3);
       }},
      {"rows repeated", 777, 300,
       [&first_row](std::size_t x, std::size_t, std::uint8_t* p) {
         std::memcpy(p, &first_row[x * 4], 4);
       }},
      {"gradient", 1568, 882,
       [](std::size_t x, std::size_t y, std::uint8_t* p) {
         p[0] = static_cast<std::uint8_t>(x * 255 / 1568), p[1] = static_cast<std::uint8_t>(y / 4);
         p[2] = static_cast<std::uint8_t>((x + y) / 32), p[3] = 0xFF;
       }},
      {"noise", 900, 500,
       [&noise](std::size_t, std::size_t, std::uint8_t* p) {
         for (int c = 0; c < 4; ++c) p[c] = noise();
       }},
      {"noise beside flat", 1000, 300,
       [&noise](std::size_t x, std::size_t y, std::uint8_t* p) {
         const bool photo = (x / 100 + y / 50) % 2 == 0;
         for (int c = 0; c < 3; ++c) p[c] = photo ? noise() : static_cast<std::uint8_t>(0xF4);
         p[3] = 0xFF;
       }},
      {"too wide to look up", 9000, 3,
       [](std::size_t x, std::size_t y, std::uint8_t* p) {
         p[0] = static_cast<std::uint8_t>(x % 7 == 0 ? y : 0), p[1] = 2, p[2] = 3, p[3] = 4;
       }},
      {"one pixel", 1, 1,
       [](std::size_t, std::size_t, std::uint8_t* p) { p[0] = 9, p[1] = 8, p[2] = 7, p[3] = 6; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbaImage image = paint(c.w, c.h, c.painter);
    auto png = encode_png(image);
    ASSERT_TRUE(png.has_value()) << png.error();
    auto decoded = decode_png_base64(base64(*png));
    EXPECT_EQ(std::tuple(decoded.width, decoded.height, decoded.color_type, decoded.bit_depth),
              std::tuple(c.w, c.h, 6, 8));
    EXPECT_TRUE(decoded.rgba == image.pixels);
  }
}

// Pixels that do not compress are stored: the file is the filtered rows and
// a few bytes of framing per block, at most one byte per KiB.
TEST(PngWriter, PixelsThatDoNotCompressCostNoMoreThanTheirOwnSize) {
  Noise noise{11};
  const RgbaImage image = paint(1200, 700, [&noise](std::size_t, std::size_t, std::uint8_t* p) {
    for (int c = 0; c < 4; ++c) p[c] = noise();
  });
  auto png = encode_png(image);
  ASSERT_TRUE(png.has_value()) << png.error();
  const std::size_t rows = (1200 * 4 + 1) * 700;
  EXPECT_LE(png->size(), rows + rows / 1024);
  EXPECT_TRUE(decode_png_base64(base64(*png)).rgba == image.pixels);
}

// Hands out the frame it was given.
class OneFrame final : public platform::ScreenCapture {
 public:
  std::optional<platform::DisplayImage> capture_display(platform::DisplayId) override {
    return std::exchange(frame, std::nullopt);
  }
  std::optional<platform::DisplayImage> frame;
};

platform::DisplayImage noisy_frame(std::size_t w, std::size_t h, std::uint32_t seed) {
  platform::DisplayImage image{.width = w,
                               .height = h,
                               .bytes_per_row = w * 4 + 12,
                               .bits_per_pixel = 32,
                               .access = platform::PixelAccess::readable,
                               .data = std::vector<std::uint8_t>((w * 4 + 12) * h)};
  Noise noise{seed};
  // Blocks of one colour with noise between them, so both kinds of data occur.
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w * 4; ++x) {
      image.data[y * image.bytes_per_row + x] =
          (x / 64 + y / 16) % 3 == 0 ? noise() : static_cast<std::uint8_t>(x % 4 * 60);
    }
  }
  return image;
}

// The monitor's PNG holds exactly what the pixel step gives for the same
// frame, on the one-pass path and the step-by-step one, with own windows
// overlapping each other and the edges; one encode after another, of
// different sizes, reuses the working memory without mixing them up.
TEST(PngWriter, EachMonitorsPngHoldsThePixelStepsOutputEncodeAfterEncode) {
  struct Case {
    std::size_t w, h;
    double w_pt, h_pt;
    std::vector<display_map::Rect> windows;  // global points
  };
  const std::vector<Case> cases{
      {3001, 1701, 1500.5, 850.5, {{90, 40, 300, 200}, {200, 100, 300, 300}, {-20, 800, 60, 90}}},
      {1000, 601, 1000, 601, {{10, 10, 20, 20}}},  // no downscale: step by step
      {5120, 2880, 2560, 1440, {{300, 200, 1200, 800}}},
      {1569, 999, 1569, 999, {}},
      {3001, 1701, 1500.5, 850.5, {}},
  };
  std::uint32_t seed = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const display_map::DisplayInfo display{.label = "monitor 1",
                                           .index = 1,
                                           .bounds = {100, 50, c.w_pt, c.h_pt},
                                           .id = 1,
                                           .is_main = true};
    std::vector<display_map::Rect> global = c.windows;
    for (auto& window : global) window.x += 100, window.y += 50;
    const platform::DisplayImage frame = noisy_frame(c.w, c.h, ++seed);
    auto expected = convert_mask_downscale(frame, c.windows, c.w_pt, c.h_pt);
    ASSERT_TRUE(expected.has_value()) << expected.error();

    OneFrame screen;
    screen.frame = frame;
    auto entry = encode_display(screen, display, global);
    ASSERT_TRUE(entry.has_value()) << entry.error();
    ASSERT_TRUE(entry->png_base64.has_value()) << entry->refused.value_or("");
    EXPECT_EQ(std::pair(std::size_t{entry->width}, std::size_t{entry->height}),
              std::pair(expected->width, expected->height));
    auto decoded = decode_png_base64(*entry->png_base64);
    EXPECT_TRUE(decoded.rgba == expected->pixels);
  }
}

}  // namespace
}  // namespace olvy_os::local::vision
