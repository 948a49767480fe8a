#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "local/vision/capture.hpp"
#include "platform/screen_capture.hpp"

namespace {

using namespace olvy_os;

constexpr std::size_t frame_width = 5120;
constexpr std::size_t frame_height = 2880;

// A busy desktop at 2 pixels per point: a gradient wallpaper, windows full of
// small text-like strokes and a photo-like noisy area, so the encoder sees
// detail rather than flat colour. OLVY_CAPTURE_FRAME names a raw BGRA file of
// the same size to use instead (bench/capture_vs_imagemagick passes one).
std::vector<std::uint8_t> detailed_frame() {
  std::vector<std::uint8_t> data(frame_width * frame_height * 4);
  if (const char* path = std::getenv("OLVY_CAPTURE_FRAME")) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (raw.size() == data.size()) return raw;
  }
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (std::size_t y = 0; y < frame_height; ++y) {
    for (std::size_t x = 0; x < frame_width; ++x) {
      std::uint8_t* p = &data[(y * frame_width + x) * 4];
      const bool window = (x / 640) % 2 == (y / 720) % 2;
      if (!window) {
        p[0] = static_cast<std::uint8_t>(x * 255 / frame_width);
        p[1] = static_cast<std::uint8_t>(y * 255 / frame_height);
        p[2] = static_cast<std::uint8_t>((x + y) / 32);
      } else if (x % 640 < 320 && y % 36 < 22 && next() % 3 == 0) {
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(next() % 96);  // strokes of text
      } else if (x % 640 >= 320) {
        const std::uint32_t noise = next();  // a photograph
        p[0] = static_cast<std::uint8_t>(noise);
        p[1] = static_cast<std::uint8_t>((noise >> 8) / 2 + y % 128);
        p[2] = static_cast<std::uint8_t>((noise >> 16) / 4 + x % 192);
      } else {
        p[0] = p[1] = p[2] = 0xF4;
      }
      p[3] = 0xFF;
    }
  }
  return data;
}

// Hands out one prepared frame per capture, moved rather than copied, so the
// figure is the encoder's alone.
class PreparedCapture final : public platform::ScreenCapture {
 public:
  std::optional<platform::DisplayImage> capture_display(platform::DisplayId) override {
    return std::move(next);
  }
  std::optional<platform::DisplayImage> next;
};

// One 5120 × 2880 frame of a 2560 × 1440-point monitor with this app's window
// painted out: conversion, masking, box filter to 1568 × 882, PNG, base64.
void capture_encode_detailed_frame(benchmark::State& state) {
  const platform::DisplayImage frame{.width = frame_width,
                                     .height = frame_height,
                                     .bytes_per_row = frame_width * 4,
                                     .bits_per_pixel = 32,
                                     .access = platform::PixelAccess::readable,
                                     .data = detailed_frame()};
  const local::display_map::DisplayInfo display{
      .label = "monitor 1", .index = 1, .bounds = {0, 0, 2560, 1440}, .id = 1, .is_main = true};
  const std::vector<local::display_map::Rect> own{{300, 200, 1200, 800}};
  PreparedCapture capture;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    capture.next = frame;
    state.ResumeTiming();
    auto entry = local::vision::encode_display(capture, display, own);
    if (!entry || !entry->png_base64) {
      state.SkipWithError(entry ? "no image" : entry.error().c_str());
      return;
    }
    bytes += entry->png_base64->size();
    benchmark::DoNotOptimize(entry->png_base64->data());
  }
  state.counters["base64_bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(capture_encode_detailed_frame)->Unit(benchmark::kMillisecond);

// The stages of the figure above, to see where its time goes.
const platform::DisplayImage& shared_frame() {
  static const platform::DisplayImage frame{.width = frame_width,
                                            .height = frame_height,
                                            .bytes_per_row = frame_width * 4,
                                            .bits_per_pixel = 32,
                                            .access = platform::PixelAccess::readable,
                                            .data = detailed_frame()};
  return frame;
}

void capture_stage_convert_mask_downscale(benchmark::State& state) {
  const auto& frame = shared_frame();
  const std::vector<local::display_map::Rect> own{{300, 200, 1200, 800}};
  for (auto _ : state) {
    auto scaled = local::vision::convert_mask_downscale(frame, own, 2560, 1440);
    benchmark::DoNotOptimize(scaled->pixels.data());
  }
}
BENCHMARK(capture_stage_convert_mask_downscale)->Unit(benchmark::kMillisecond);

void capture_stage_png(benchmark::State& state) {
  const auto scaled = local::vision::convert_mask_downscale(shared_frame(), {}, 2560, 1440);
  for (auto _ : state) {
    auto png = local::vision::encode_png(*scaled);
    benchmark::DoNotOptimize(png->data());
  }
}
BENCHMARK(capture_stage_png)->Unit(benchmark::kMillisecond);

void capture_stage_base64(benchmark::State& state) {
  const auto png = local::vision::encode_png(
      *local::vision::convert_mask_downscale(shared_frame(), {}, 2560, 1440));
  for (auto _ : state) {
    auto text = local::vision::base64(*png);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(capture_stage_base64)->Unit(benchmark::kMillisecond);

}  // namespace
