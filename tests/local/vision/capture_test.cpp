/*
 * Checks that screenshots hide this program's own windows, refuse monitors showing off-limits
 * apps, and come out at the right size and with the right pixels. Most tests describe a machine in
 * JSON, call capture_screen through capture() and decode the PNG to look at single pixels. Others
 * feed noisy images straight to the conversion and PNG steps, where a slower route or a separate
 * decoder gives the expected bytes. The last test covers from_cached, which answers from stored
 * frames without taking a new picture.
 */
#include "local/vision/capture.hpp"

#include <future>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "local/driving_fixture.hpp"
#include "local/vision/png_reader.hpp"
#include "platform/sim/scenario.hpp"

namespace olvy_os::local::vision {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::decode_png_base64;
using olvy_os::testing::TestHost;

// An opaque dark grey, with alpha in the lowest byte. The tests compare for equality, so a masked
// pixel blended with its surroundings would not pass.
constexpr std::uint32_t mask = 0x1A1A1AFF;
constexpr std::uint32_t white = 0xFFFFFFFF;

constexpr std::string_view terminal_refusal =
    "Not captured — Terminal is visible on this display and is off limits (terminals, System "
    "Settings, Keychain Access and password managers are never photographed).";

// Bounds are in points and scale is pixels per point: 1000 points at scale 4 are 4000 pixels. The
// white fill makes unmasked background easy to recognise.
json display(int id, double x, double w, double h, bool main = false, double scale = 1) {
  return {{"id", id},
          {"bounds", {{"x", x}, {"y", 0}, {"w", w}, {"h", h}}},
          {"main", main},
          {"scale", scale},
          {"fill", "#FFFFFF"}};
}

// Red equals neither mask nor white, so a pixel showing a window's own content would fail both
// kinds of check.
json window(int pid, double x, double y, double w, double h, int layer = 0) {
  return {{"pid", pid},
          {"layer", layer},
          {"bounds", {{"x", x}, {"y", y}, {"w", w}, {"h", h}}},
          {"fill", "#FF0000"}};
}

// This host (800), Terminal (803), Notes (801) and a terminal-like helper
// that has no bundle id (804); Notes' window keeps the window map readable.
platform::Scenario machine(json displays, json windows) {
  // At 5000, 5000 this window lies outside every display the tests build, so it affects no image.
  // The array was passed by value, so the caller's copy does not change.
  windows.push_back(window(801, 5000, 5000, 10, 10));
  json document{{"displays", std::move(displays)},
                {"apps",
                 {{{"name", "Olvy OS"}, {"bundle_id", "com.vezira.app"}, {"pid", 800}},
                  {{"name", "Notes"}, {"bundle_id", "com.apple.Notes"}, {"pid", 801}},
                  {{"name", "Terminal"}, {"bundle_id", "com.apple.Terminal"}, {"pid", 803}},
                  {{"name", "Keychain Access"}, {"pid", 804}}}},
                {"windows", std::move(windows)},
                {"self_pid", 800}};
  auto parsed = platform::parse_scenario(document);
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return parsed.value_or(platform::Scenario{});
}

// Builds a new host for each call, so one scenario can be captured several times without one
// capture affecting the next.
std::expected<CaptureResult, std::string> capture(const platform::Scenario& scenario,
                                                  std::optional<std::string> monitor = {}) {
  TestHost host(scenario);
  return capture_screen(host.machine, monitor);
}

struct SizeCase {
  double w, h, scale;
  std::size_t out_w, out_h;
};

TEST(ScreenCapture, ImagesKeepTheirShapeWithTheLongerSideAtMost1568) {
  // Sizes are in points, so 1440 x 900 at scale 2 is 2880 x 1800 pixels and shrinks to 1568 x 980.
  // A side of exactly 1568 is left alone. At 1569 the other side becomes 1000 * 1568 / 1569 =
  // 999.4, giving 999. The last case is taller than wide, so there the height is the side that is
  // limited.
  for (const auto& c : std::vector<SizeCase>{{1440, 900, 2, 1568, 980},
                                             {1568, 1000, 1, 1568, 1000},
                                             {1569, 1000, 1, 1568, 999},
                                             {1920, 1080, 1, 1568, 882},
                                             {900, 1600, 1, 882, 1568}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " @" << c.scale);
    auto result = capture(machine({display(1, 0, c.w, c.h, true, c.scale)}, json::array()));
    ASSERT_TRUE(result.has_value()) << result.error();
    auto png = decode_png_base64(result->png_base64);
    // In PNG, colour type 6 is red, green, blue and alpha, here with 8 bits for each.
    EXPECT_EQ(png.color_type, 6);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.width, c.out_w);
    EXPECT_EQ(png.height, c.out_h);
    EXPECT_EQ(result->width, c.out_w);
    EXPECT_EQ(result->height, c.out_h);
    EXPECT_EQ(png.at(c.out_w / 2, c.out_h / 2), white);
  }
}

TEST(ScreenCapture, OwnWindowReachingOffTheLeftEdgeIsMaskedOverItsFullWidth) {
  auto result =
      capture(machine({display(1, 0, 1000, 600, true)}, {window(800, -100, 100, 400, 300)}));
  ASSERT_TRUE(result.has_value()) << result.error();
  auto png = decode_png_base64(result->png_base64);
  // The scale is 1 and 1000 is below the size limit, so one output pixel is one point and window
  // coordinates can be compared directly.
  ASSERT_EQ(std::pair(png.width, png.height), (std::pair<std::size_t, std::size_t>(1000, 600)));
  std::size_t wrong = 0;
  for (std::size_t y = 0; y < png.height; ++y) {
    for (std::size_t x = 0; x < png.width; ++x) {
      // The window starts at -100 and is 400 wide. The start moves to 0 while the width is kept,
      // so columns 0 to 399 are masked, not just the 300 that are on screen. Vertically it is rows
      // 100 to 399.
      const bool masked = x < 400 && y >= 100 && y < 400;
      if (png.at(x, y) != (masked ? mask : white)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(png.at(399, 399), mask);
  EXPECT_EQ(png.at(400, 200), white);
}

// Coordinates such as -1e300 fit no integer type, and converting an out-of-range double is
// undefined in C++, so limits must be applied before the conversion.
TEST(ScreenCapture, OwnWindowsClippedAtAnyEdgeNeverWrap) {
  // Windows reaching past the right and bottom edges, and one far beyond.
  auto result =
      capture(machine({display(1, 0, 1000, 600, true)},
                      {window(800, 900, 500, 400, 400), window(800, -1e300, 10, 2e300, 5)}));
  ASSERT_TRUE(result.has_value()) << result.error();
  auto png = decode_png_base64(result->png_base64);
  // The first window covers columns 900 to 999 and rows 500 to 599 once cut to the display. The
  // second spans the full width on rows 10 to 14, so row 12 is masked at both ends and rows 0 and
  // 15 stay white.
  EXPECT_EQ(png.at(999, 599), mask);
  EXPECT_EQ(png.at(900, 500), mask);
  EXPECT_EQ(png.at(899, 599), white);
  EXPECT_EQ(png.at(0, 12), mask);
  EXPECT_EQ(png.at(999, 12), mask);
  EXPECT_EQ(png.at(0, 0), white);
  EXPECT_EQ(png.at(0, 15), white);
}

TEST(ScreenCapture, BoxesWhollyInsideTheMaskKeepItsColourAfterADownscale) {
  // 4000 × 2000 pixels become 1568 × 784: boxes of about 2.55 pixels.
  auto result =
      capture(machine({display(1, 0, 1000, 500, true, 4)}, {window(800, 0, 0, 500, 250)}));
  ASSERT_TRUE(result.has_value()) << result.error();
  auto png = decode_png_base64(result->png_base64);
  ASSERT_EQ(std::pair(png.width, png.height), (std::pair<std::size_t, std::size_t>(1568, 784)));
  std::size_t wrong = 0;
  // Output columns below 780 and rows below 390 read source pixels left of
  // 2000 and above 1000, all inside the mask.
  for (std::size_t y = 0; y < 390; ++y) {
    // The mask ends at output column 784 and row 392, which is 2000 and 1000 divided by 2.551.
    // Stopping at 780 and 390 keeps boxes that straddle the edge, and so mix both colours, out of
    // the count. Averaging equal values must give back that exact value.
    for (std::size_t x = 0; x < 780; ++x) {
      if (png.at(x, y) != mask) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(png.at(1000, 600), white);
}

TEST(ScreenCapture, OffLimitsWindowsRefuseOnlyTheMonitorsTheyAreOn) {
  struct Case {
    const char* what;
    json windows;
    std::vector<bool> refused;  // per monitor, left to right
  };
  // The displays meet at x = 800. A window from 700 to 900 refuses both, while one from 600 to 800
  // merely touches the right one and leaves it free. Windows on layers 24 and 25 do not count, nor
  // does a blocked name without a bundle id. Being covered by this app's window does not help: the
  // left display is still refused.
  for (const auto& c : std::vector<Case>{
           {"menu-bar item of a terminal", {window(803, 900, 0, 30, 24, 25)}, {false, false}},
           {"menu bar of a terminal", {window(803, 0, 0, 1600, 24, 24)}, {false, false}},
           {"terminal on the right", {window(803, 900, 100, 200, 200)}, {false, true}},
           {"terminal across both", {window(803, 700, 100, 200, 200)}, {true, true}},
           {"terminal ending at the edge", {window(803, 600, 100, 200, 200)}, {true, false}},
           {"blocked name without a bundle id", {window(804, 100, 100, 200, 200)}, {false, false}},
           {"terminal behind this app's window",
            {window(800, 0, 0, 800, 600), window(803, 100, 100, 200, 200)},
            {true, false}},
       }) {
    SCOPED_TRACE(c.what);
    auto result =
        capture(machine({display(1, 0, 800, 600, true), display(2, 800, 800, 600)}, c.windows));
    if (c.refused == std::vector<bool>{true, true}) {
      // No image at all: the call fails with the first refusal.
      EXPECT_EQ(result ? std::string("captured") : result.error(), terminal_refusal);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_EQ(result->displays.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const auto& entry = result->displays[i];
      EXPECT_EQ(entry.monitor, i + 1);
      if (c.refused[i]) {
        EXPECT_EQ(entry.refused, std::string(terminal_refusal));
        EXPECT_FALSE(entry.png_base64.has_value());
        // A refused monitor stays in the list, so positions still match monitor numbers, but it
        // has no image and a size of 0 x 0.
        EXPECT_EQ(std::pair(entry.width, entry.height),
                  (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
      } else {
        // The refusal is dereferenced in the message, which is evaluated when the check fails,
        // that is, when there is one.
        EXPECT_FALSE(entry.refused.has_value()) << *entry.refused;
        EXPECT_TRUE(entry.png_base64.has_value());
      }
    }
  }
}

// Without bounds a window cannot be tied to a monitor, so refusing or masking a single display is
// not possible and the whole call fails. This holds for windows that matter: the helper without a
// bundle id and the terminal's item on layer 25 are passed over even when their position is
// missing.
TEST(ScreenCapture, UnverifiableWindowsFailTheWholeCall) {
  const json terminal_without_bounds{{"pid", 803}, {"layer", 0}};
  const json own_without_bounds{{"pid", 800}, {"layer", 0}};
  const json helper_without_bounds{{"pid", 804}, {"layer", 0}};
  const json menu_item_without_bounds{{"pid", 803}, {"layer", 25}};
  struct Case {
    json windows;
    std::string outcome;
  };
  for (const auto& c : std::vector<Case>{
           {{terminal_without_bounds},
            "Not captured — Terminal is off limits and has a window whose position could not be "
            "verified, so no display was photographed."},
           {{own_without_bounds},
            "Olvy OS could not verify where its own window is, so nothing was captured. Try again "
            "in a moment."},
           {{helper_without_bounds}, "captured"},
           {{menu_item_without_bounds}, "captured"},
       }) {
    SCOPED_TRACE(c.windows.dump());
    auto result = capture(machine({display(1, 0, 800, 600, true)}, c.windows));
    EXPECT_EQ(result ? std::string("captured") : result.error(), c.outcome);
  }
}

TEST(ScreenCapture, MonitorTextChoosesOneMonitorAndBlankMeansAll) {
  const auto scenario =
      machine({display(1, 0, 800, 600), display(2, 800, 400, 300, true)}, json::array());
  // Blank text counts as no choice. Names are trimmed, so " right " finds monitor 2, and numbers
  // start at 1. Without a choice both monitors come back, even though the second is the main one.
  for (const auto& [text, monitors] :
       std::vector<std::pair<std::optional<std::string>, std::vector<std::size_t>>>{
           {std::nullopt, {1, 2}}, {"", {1, 2}}, {"   ", {1, 2}}, {" right ", {2}}, {"1", {1}}}) {
    SCOPED_TRACE(text.value_or("(none)"));
    auto result = capture(scenario, text);
    ASSERT_TRUE(result.has_value()) << result.error();
    std::vector<std::size_t> got;
    for (const auto& entry : result->displays) got.push_back(entry.monitor);
    EXPECT_EQ(got, monitors);
  }
  // Asking for a monitor that does not exist is an error for the whole call, not an empty list.
  auto unknown = capture(scenario, "3");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "There is no monitor 3 — 2 displays are connected.");
}

TEST(ScreenCapture, TopLevelImageIsTheMainMonitorsElseTheFirstWithAnImage) {
  // The right monitor is main and 400 × 300; the left one 800 × 600.
  auto both =
      capture(machine({display(1, 0, 800, 600), display(2, 800, 400, 300, true)}, json::array()));
  ASSERT_TRUE(both.has_value()) << both.error();
  EXPECT_EQ(std::pair(both->width, both->height),
            (std::pair<std::uint32_t, std::uint32_t>(400, 300)));
  // The main monitor is second in the list here, so taking the first image would fail this check.
  EXPECT_EQ(both->png_base64, both->displays[1].png_base64);

  // The terminal at 900 to 950 is on the main monitor, which spans 800 to 1200, so the top-level
  // image falls back to the left one.
  auto main_refused = capture(machine({display(1, 0, 800, 600), display(2, 800, 400, 300, true)},
                                      {window(803, 900, 10, 50, 50)}));
  ASSERT_TRUE(main_refused.has_value()) << main_refused.error();
  EXPECT_EQ(std::pair(main_refused->width, main_refused->height),
            (std::pair<std::uint32_t, std::uint32_t>(800, 600)));

  // From 700 to 900 the window touches both monitors. With no image left, the refusal becomes the
  // error of the call.
  auto all_refused = capture(machine({display(1, 0, 800, 600), display(2, 800, 400, 300, true)},
                                     {window(803, 700, 10, 200, 50)}));
  ASSERT_FALSE(all_refused.has_value());
  EXPECT_EQ(all_refused.error(), terminal_refusal);
}

TEST(ScreenCapture, AMonitorThatCannotBeReadIsRefusedAndTheOthersGoOn) {
  // Each mode breaks a different stage of reading the left display, and each has its own sentence,
  // so a failure can be traced to its stage.
  for (const auto& [mode, sentence] : std::vector<std::pair<std::string, std::string>>{
           {"no_image", "macOS returned no image for this display."},
           {"bits_per_pixel_24", "Unexpected image format (24 bpp)."},
           {"no_data_provider", "Image has no pixel data."},
           {"unreadable", "Could not read the captured pixels."},
           {"short_buffer", "Captured buffer shorter than its declared size."}}) {
    SCOPED_TRACE(mode);
    json left = display(1, 0, 800, 600, true);
    left["capture"] = mode;
    json right = display(2, 800, 400, 300);
    right["row_padding"] = 12;
    auto result = capture(machine({left, right}, json::array()));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->displays[0].refused, sentence);
    EXPECT_EQ(result->width, 400u);
    // The healthy display has padded rows. An error in stepping from row to row adds up, so the
    // last pixel of the last row is the one furthest off if padding is ignored.
    EXPECT_EQ(decode_png_base64(result->png_base64).at(399, 299), white);

    // With no other monitor to carry the answer, the same sentence is the error of the whole call.
    auto alone = capture(machine({left}, json::array()));
    ASSERT_FALSE(alone.has_value());
    EXPECT_EQ(alone.error(), sentence);
  }
}

TEST(ScreenCapture, NoMonitorsOrNoWindowMapCaptureNothing) {
  EXPECT_EQ(capture(machine(json::array(), json::array())).error(),
            "No displays could be enumerated.");
  auto scenario = machine({display(1, 0, 800, 600, true)}, json::array());
  // A null window list stands for a map that could not be read. It must stop the capture, since
  // without it there is no way to know what to mask or refuse.
  auto no_windows = platform::apply_to_scenario(scenario, {{"windows", nullptr}});
  ASSERT_TRUE(no_windows.has_value());
  EXPECT_EQ(capture(*no_windows).error(),
            "The screen's window map could not be read just now, so nothing was captured. Try "
            "again in a moment.");
  // The windows are intact here but no app is listed, so their owners cannot be identified. That
  // is treated like an unreadable map.
  auto no_apps = platform::apply_to_scenario(scenario, {{"apps", json::array()}});
  ASSERT_TRUE(no_apps.has_value());
  EXPECT_EQ(capture(*no_apps).error(),
            "The screen's window map could not be read just now, so nothing was captured. Try "
            "again in a moment.");
}

// The one-pass pixel step against conversion, masking and box filter done
// one after another, on noisy frames with padded rows.
TEST(ScreenCapture, OnePassPixelStepMatchesTheStepByStepOne) {
  // w and h are pixels, w_pt and h_pt the same display in points, and the windows are in points.
  // Their ratio gives the scale, as in 3000 / 1500 = 2.
  struct Case {
    std::size_t w, h;
    double w_pt, h_pt;
    std::vector<display_map::Rect> windows;
  };
  // The sizes cover shrinking by width and by height, a ratio just above 1 and no shrinking at
  // all. At 40000 x 30 the height comes to 30 * 1568 / 40000 = 1.2, about one row. In the last
  // case the 10 x 10 window lies inside another, and the one at x = 500 begins exactly where its
  // neighbour ends, at 200 + 300.
  for (const auto& c : std::vector<Case>{{3000, 1700, 1500, 850, {{-10, 20, 300, 200}}},
                                         {2000, 3001, 2000, 3001, {{1900, 2900, 500, 500}}},
                                         {1569, 1000, 1569, 1000, {}},
                                         {1000, 700, 500, 350, {{0, 0, 100, 100}}},
                                         {40000, 30, 40000, 30, {{100, 0, 20000, 10}}},
                                         // overlapping, nested and touching windows
                                         {3001,
                                          1701,
                                          1500.5,
                                          850.5,
                                          {{90, 40, 300, 200},
                                           {200, 100, 300, 300},
                                           {220, 120, 10, 10},
                                           {500, 100, 20, 50},
                                           {-20, 800, 60, 90}}}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    // Each row has 8 bytes beyond its pixels. They are filled with noise too, so reading them as
    // pixels would change the result.
    platform::DisplayImage image{.width = c.w,
                                 .height = c.h,
                                 .bytes_per_row = c.w * 4 + 8,
                                 .bits_per_pixel = 32,
                                 .access = platform::PixelAccess::readable,
                                 .data = std::vector<std::uint8_t>((c.w * 4 + 8) * c.h)};
    // A fixed seed gives the same noise on every run. The arithmetic wraps at 32 bits, which is
    // defined for unsigned numbers, and the top byte is used because the low bits of such a
    // generator repeat after short periods.
    std::uint32_t seed = 7;
    for (auto& byte : image.data) {
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(seed >> 24);
    }
    // The reference masks at full size and shrinks afterwards. The other order would give
    // different pixels along a mask's edge, where a box mixes masked and unmasked source pixels.
    auto reference = to_rgba(image);
    ASSERT_TRUE(reference.has_value());
    mask_windows(*reference, c.windows, c.w_pt, c.h_pt);
    // The image is moved into downscale, so reference must not be used after this line.
    const RgbaImage expected = downscale(std::move(*reference));
    auto fused = convert_mask_downscale(image, c.windows, c.w_pt, c.h_pt);
    ASSERT_TRUE(fused.has_value()) << fused.error();
    EXPECT_EQ(std::pair(fused->width, fused->height), std::pair(expected.width, expected.height));
    // The bytes must be equal with no tolerance, so both routes have to round in the same way.
    EXPECT_TRUE(fused->pixels == expected.pixels);
  }
}

// Another decoder reads back exactly the pixels written, alpha included, for
// shapes down to one pixel and rows whose neighbours differ wildly.
TEST(ScreenCapture, PngHoldsExactlyThePixelsGiven) {
  // One-pixel shapes have no neighbour to the left or above, which PNG's row filters refer to. The
  // wide, flat case is as wide as a capture can get.
  for (const auto& [w, h] : std::vector<std::pair<std::size_t, std::size_t>>{
           {1, 1}, {1, 7}, {9, 1}, {33, 17}, {1568, 3}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    RgbaImage image{.width = w, .height = h, .pixels = std::vector<std::uint8_t>(w * h * 4)};
    std::uint32_t seed = 99;
    for (auto& byte : image.pixels) {
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(seed >> 24);
    }
    auto png = encode_png(image);
    ASSERT_TRUE(png.has_value()) << png.error();
    auto decoded = decode_png_base64(base64(*png));
    EXPECT_EQ(std::tuple(decoded.width, decoded.height, decoded.color_type, decoded.bit_depth),
              std::tuple(w, h, 6, 8));
    EXPECT_TRUE(decoded.rgba == image.pixels);
  }
  // An image without width is rejected at the header, before its pixels matter.
  EXPECT_EQ(encode_png(RgbaImage{.width = 0, .height = 5, .pixels = {}}).error(),
            "PNG header: the image has no pixels");
  // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 is one short and the write step refuses it.
  EXPECT_EQ(encode_png(RgbaImage{.width = 2, .height = 2, .pixels = std::vector<std::uint8_t>(15)})
                .error(),
            "PNG write: the pixels do not fill the image");
}

TEST(CachedFrames, AnswerFromTheFramesThatMatchTheMonitor) {
  TestHost host(machine({display(1, 0, 800, 600, true), display(2, 800, 800, 600)}, json::array()));
  // The frames are deliberately listed with monitor 2 first. Their image texts are not real PNGs
  // but differ, so the checks can tell which frame supplied the answer.
  std::vector<watch::CachedFrame> frames{{.monitor = 2,
                                          .label = "monitor 2 (right)",
                                          .png_base64 = "BBBB",
                                          .width = 2,
                                          .height = 3,
                                          .refused = std::nullopt,
                                          .captured_at_ms = 5,
                                          .change_seq = 7,
                                          .fingerprint = 9},
                                         {.monitor = 1,
                                          .label = "monitor 1 (left, main)",
                                          .png_base64 = "AAAA",
                                          .width = 4,
                                          .height = 5,
                                          .refused = std::nullopt,
                                          .captured_at_ms = 5,
                                          .change_seq = 8,
                                          .fingerprint = 1}};
  auto all = from_cached(frames, "  ", host.machine.displays);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->displays.size(), 2u);
  // Blank text selects every frame, and the top-level image is that of the first frame, although
  // monitor 1 is the main one.
  EXPECT_EQ(all->png_base64, "BBBB");  // the session's order; no main preference
  auto left = from_cached(frames, "left", host.machine.displays);
  ASSERT_TRUE(left.has_value());
  // The time, change number and fingerprint of the frame do not appear in the answer, and an empty
  // refusal is left out instead of written as null.
  const std::string expected =
      R"j({"displays":[{"monitor":1,"label":"monitor 1 (left, main)","png_base64":"AAAA","width":4,"height":5}],"png_base64":"AAAA","width":4,"height":5})j";
  EXPECT_EQ(nlohmann::ordered_json(*left).dump(), expected);
  // No answer comes back when the text names no monitor, when the monitor asked for has no frame,
  // or when there are no frames at all. The caller has to handle that case itself.
  EXPECT_FALSE(from_cached(frames, "middle", host.machine.displays).has_value());
  EXPECT_FALSE(from_cached({frames[0]}, "1", host.machine.displays).has_value());
  EXPECT_FALSE(from_cached({}, std::nullopt, host.machine.displays).has_value());
}

}  // namespace
}  // namespace olvy_os::local::vision
