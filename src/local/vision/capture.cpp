/*
 * Photographs displays as base64 PNGs, refusing a display on which a block-listed application has
 * a window and painting over the program's own windows. capture_screen picks the displays, reads
 * windows and running applications once into a WindowMap and checks them before it asks for
 * pixels; encode_display then masks and shrinks each frame and feeds its rows to the PNG writer.
 * Frames whose averaging boxes are small enough take a one-pass path, the others a step-by-step
 * one, and both use the same spans and box bounds. from_cached builds the same kind of result from
 * frames captured earlier.
 */
#include "local/vision/capture.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "command/app.hpp"
#include "local/apps.hpp"
#include "local/consent/block_list.hpp"
#include "local/jit/cards.hpp"
#include "local/vision/png_writer.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::vision {
namespace {

using display_map::DisplayInfo;
using display_map::Rect;
using display_map::WindowRec;

constexpr std::string_view window_map_unreadable_text =
    "The screen's window map could not be read just now, so nothing was captured. Try again in a "
    "moment.";
constexpr std::string_view own_window_unverified_text =
    "Olvy OS could not verify where its own window is, so nothing was captured. Try again in a "
    "moment.";
constexpr std::string_view off_limits_kinds =
    "terminals, System Settings, Keychain Access and password managers";

// A point or pixel value as an unsigned count: negatives and NaN become 0,
// values too large for the type saturate.
std::size_t saturating_size(double value) {
  // The comparison is negated so that NaN, which compares false with everything, takes this branch
  // too.
  if (!(value > 0)) return 0;
  // With a 64-bit size_t the maximum rounds up to 2^64 as a double, so equality must saturate as
  // well: casting 2^64 to size_t is undefined.
  if (value >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(value);
}

// Compares b with the room left above a, because a + b itself could wrap. pixel_spans needs this
// when a saturated width is added to an offset.
std::size_t saturating_add(std::size_t a, std::size_t b) {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

// Both off-limits checks skip windows on these layers, so a blocked application with no other
// windows does not stop a capture. The program's own windows are masked whatever their layer.
bool menu_layer(std::int64_t layer) {
  return layer == 24 || layer == 25;
}

// The result points into `apps` and is valid only while that vector lives unchanged; null means
// that no listed application has this pid.
const apps::RunningApp* app_with_pid(const std::vector<apps::RunningApp>& apps, std::int64_t pid) {
  auto found = std::ranges::find(apps, pid, &apps::RunningApp::pid);
  return found == apps.end() ? nullptr : &*found;
}

// The owner when it is an off-limits application; one without a bundle id never is.
const apps::RunningApp* blocked_owner(const std::vector<apps::RunningApp>& apps, std::int64_t pid) {
  const auto* owner = app_with_pid(apps, pid);
  if (owner == nullptr || !owner->bundle_id) return nullptr;
  return consent::is_blocked_bundle(*owner->bundle_id) ? owner : nullptr;
}

// One reading of the screen's state, filled by capture_screen and shared by the checks of all
// displays, so that each display is judged by the same list.
struct WindowMap {
  std::vector<WindowRec> windows;
  std::vector<apps::RunningApp> apps;
  // Pids counted as this program's own; their windows are masked instead of causing a refusal.
  std::unordered_set<std::int64_t> own;
  bool is_own(const WindowRec& window) const { return own.contains(window.pid); }
};

// The refusal of a monitor that shows an off-limits window, if one does.
std::optional<std::string> refusal_for(const WindowMap& map, const DisplayInfo& display) {
  for (const auto& window : map.windows) {
    if (map.is_own(window) || menu_layer(window.layer)) continue;
    const auto* owner = blocked_owner(map.apps, window.pid);
    if (owner == nullptr) continue;
    // A window without bounds counts as being on this display, so an unknown position leads to a
    // refusal. capture_screen has already returned an error for such windows before it calls this.
    if (window.bounds && !overlaps(*window.bounds, display.bounds)) continue;
    const std::string name = owner->name.empty() ? "an off-limits app" : owner->name;
    return fmt::format(
        "Not captured — {} is visible on this display and is off limits ({} are "
        "never photographed).",
        name, off_limits_kinds);
  }
  return std::nullopt;
}

// Keeps the display in the result under its number and label, so one refused display does not end
// the capture of the others.
DisplayCapture refused_entry(const DisplayInfo& display, std::string sentence) {
  return DisplayCapture{.monitor = display.index,
                        .label = display.label,
                        .png_base64 = std::nullopt,
                        .width = 0,
                        .height = 0,
                        .refused = std::move(sentence)};
}

}  // namespace

// An absent image or refusal leaves its key out instead of writing null, so a reader has to test
// for the key. The keys come out in the order they are assigned here.
void to_json(nlohmann::ordered_json& out, const DisplayCapture& capture) {
  out = nlohmann::ordered_json::object();
  out["monitor"] = capture.monitor;
  out["label"] = capture.label;
  if (capture.png_base64) out["png_base64"] = *capture.png_base64;
  out["width"] = capture.width;
  out["height"] = capture.height;
  if (capture.refused) out["refused"] = *capture.refused;
}

// The top-level image and size repeat those of one entry in `displays`, the one picked by
// capture_screen or from_cached.
void to_json(nlohmann::ordered_json& out, const CaptureResult& result) {
  out = nlohmann::ordered_json::object();
  auto displays = nlohmann::ordered_json::array();
  for (const auto& capture : result.displays) displays.push_back(capture);
  out["displays"] = std::move(displays);
  out["png_base64"] = result.png_base64;
  out["width"] = result.width;
  out["height"] = result.height;
}

// Measures the shared width and height; rectangles that only touch give 0 and do not overlap. A
// window from x 1400 to 1500 and a display starting at x 1440 share 1500 - 1440 = 60. Each side is
// tested by itself because two negative sides would multiply to a positive area.
bool overlaps(const Rect& window, const Rect& display) {
  double iw = std::min(window.x + window.w, display.x + display.w) - std::max(window.x, display.x);
  double ih = std::min(window.y + window.h, display.y + display.h) - std::max(window.y, display.y);
  return iw > 0 && ih > 0 && iw * ih > 0;
}

namespace {

// Why the pixels cannot be read, if they cannot.
std::optional<std::string> unreadable_reason(const platform::DisplayImage& image) {
  // Both pixel paths step through the frame four bytes at a time, so another depth would be read
  // at the wrong offsets.
  if (image.bits_per_pixel != 32) {
    return fmt::format("Unexpected image format ({} bpp).", image.bits_per_pixel);
  }
  switch (image.access) {
    case platform::PixelAccess::no_data_provider:
      return std::string("Image has no pixel data.");
    case platform::PixelAccess::unreadable:
      return std::string("Could not read the captured pixels.");
    case platform::PixelAccess::readable:
      break;
  }
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  // An empty image passes as readable; the subtractions of 1 below would wrap around for it.
  if (width == 0 || height == 0) return std::nullopt;
  // The last pixel read lies furthest in; when it is inside the data, all are.
  constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
  const std::string too_short = "Captured buffer shorter than its declared size.";
  // Divides instead of multiplying so that the test itself cannot overflow. Once it passes, width
  // * height * 4, the size to_rgba allocates, is known to fit.
  if (width > max / 4 / height) return too_short;
  // Offset of the last byte of a row's last pixel. For 100 x 50 pixels at 416 bytes per row it is
  // 99 * 4 + 3 = 399, and the last byte read is 49 * 416 + 399 = 20783, so 20784 bytes are enough:
  // the last row may lack its padding.
  const std::size_t tail = (width - 1) * 4 + 3;
  const std::size_t last_row = height - 1;
  // Makes sure that the product and sum in the size test below cannot wrap; a stride of 0 is left
  // out because it would be a division by zero.
  if (image.bytes_per_row != 0 && last_row > (max - tail) / image.bytes_per_row) {
    return too_short;
  }
  if (image.data.size() <= last_row * image.bytes_per_row + tail) return too_short;
  return std::nullopt;
}

// A window's pixel columns and rows on the display, clipped; empty when it
// covers nothing.
struct PixelSpan {
  // Half-open: x1 and y1 are one past the last covered column and row.
  std::size_t x0, x1, y0, y1;
};

std::vector<PixelSpan> pixel_spans(const std::vector<Rect>& windows, std::size_t width,
                                   std::size_t height, double width_pt, double height_pt) {
  std::vector<PixelSpan> spans;
  if (windows.empty() || !(width_pt > 0) || !(height_pt > 0)) return spans;
  const double sx = static_cast<double>(width) / width_pt;
  const double sy = static_cast<double>(height) / height_pt;
  for (const auto& window : windows) {
    // The full window size even where the origin was clamped to 0: masking a
    // little more than needed never shows the app.
    std::size_t px = saturating_size(std::floor(window.x * sx));
    std::size_t py = saturating_size(std::floor(window.y * sy));
    std::size_t pw = saturating_size(std::ceil(window.w * sx));
    std::size_t ph = saturating_size(std::ceil(window.h * sy));
    // Both ends are limited to the image, so the painting loops cannot run past a row or the last
    // line. A window wholly to the right or below gets equal ends and is dropped by the next test.
    PixelSpan span{std::min(px, width), std::min(saturating_add(px, pw), width),
                   std::min(py, height), std::min(saturating_add(py, ph), height)};
    if (span.x0 < span.x1 && span.y0 < span.y1) spans.push_back(span);
  }
  return spans;
}

// The downscaled size, or the same size when no downscale is due.
std::pair<std::size_t, std::size_t> scaled_size(std::size_t w, std::size_t h) {
  const std::size_t longer = std::max(w, h);
  if (w == 0 || h == 0 || longer <= max_side) return {w, h};
  // One factor for both sides keeps the proportions. A side that would round to 0, as in a very
  // long and thin frame, is held at 1 so that the result still has pixels.
  const double s = static_cast<double>(max_side) / static_cast<double>(longer);
  return {std::max<std::size_t>(1, saturating_size(std::round(static_cast<double>(w) * s))),
          std::max<std::size_t>(1, saturating_size(std::round(static_cast<double>(h) * s)))};
}

// Box ends: from floor(o × n / m) to ceil((o + 1) × n / m), limited to n, at
// least one wide.
std::pair<std::size_t, std::size_t> box(std::size_t o, std::size_t n, std::size_t m) {
  // Shrinking 10 columns to 4 gives the boxes 0-3, 2-5, 5-8 and 7-10, ends excluded. Neighbours
  // may share a pixel, and none is skipped.
  const std::size_t start = o * n / m;
  return {start, std::max(std::min(((o + 1) * n + m - 1) / m, n), start + 1)};
}

}  // namespace

// Frame pixels are stored blue, green, red, alpha, so the first and third bytes change places.
// Rows are found through bytes_per_row, which steps over padding at their ends, while the output
// is packed without any.
std::expected<RgbaImage, std::string> to_rgba(const platform::DisplayImage& image) {
  if (auto reason = unreadable_reason(image)) return std::unexpected(std::move(*reason));
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  RgbaImage out{.width = width, .height = height, .pixels = {}};
  if (width == 0 || height == 0) return out;
  out.pixels.resize(width * height * 4);
  std::uint8_t* target = out.pixels.data();
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* source = image.data.data() + y * image.bytes_per_row;
    for (std::size_t x = 0; x < width; ++x, source += 4, target += 4) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      target[3] = source[3];
    }
  }
  return out;
}

// Expects windows in points relative to the display, and the display's size in points. Painting
// has to come before downscale: done afterwards, the averages along a window's edge would already
// contain some of the covered content.
void mask_windows(RgbaImage& image, const std::vector<Rect>& windows, double width_pt,
                  double height_pt) {
  for (const auto& span : pixel_spans(windows, image.width, image.height, width_pt, height_pt)) {
    for (std::size_t y = span.y0; y < span.y1; ++y) {
      std::uint8_t* row = image.pixels.data() + (y * image.width + span.x0) * 4;
      for (std::size_t x = span.x0; x < span.x1; ++x, row += 4) {
        row[0] = mask_level;
        row[1] = mask_level;
        row[2] = mask_level;
        // Full alpha makes the covered area opaque whatever the frame held there.
        row[3] = 0xFF;
      }
    }
  }
}

// Each output pixel is the average of its box, channel by channel, rounded down. The image is
// taken by value so that a frame needing no shrinking is moved back out instead of being copied.
RgbaImage downscale(RgbaImage image) {
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  const auto [nw, nh] = scaled_size(w, h);
  if (nw == w && nh == h) return image;
  RgbaImage out{.width = nw, .height = nh, .pixels = std::vector<std::uint8_t>(nw * nh * 4)};
  std::uint8_t* target = out.pixels.data();
  for (std::size_t oy = 0; oy < nh; ++oy) {
    const auto [y0, y1] = box(oy, h, nh);
    for (std::size_t ox = 0; ox < nw; ++ox, target += 4) {
      const auto [x0, x1] = box(ox, w, nw);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* p = image.pixels.data() + (y * w + x0) * 4;
        for (std::size_t x = x0; x < x1; ++x, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      // Never 0, because box makes each side at least one wide.
      const std::uint64_t count = (y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c) target[c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return out;
}

namespace {

// Sums of one output row's box are built column by column in 16-bit lanes and
// then read four lanes (one pixel) at a time as a 64-bit word, so both passes
// are plain additions the compiler can vectorise. A lane holds the sum of up
// to 257 pixels of 255.
constexpr std::size_t max_lane_pixels = 257;
// pixels_one_pass loads four 16-bit lanes as one 64-bit word and takes blue from the lowest 16
// bits, which is right only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "lanes are read in memory order");

// floor(n / d) as a multiply and a shift: exact for n and d below 2^16.
struct Divider {
  // The added 1 rounds the reciprocal up, so that exact multiples do not come out one short. For d
  // = 6, m is 715827882 + 1; six pixels of 255 sum to 1530, and 1530 * m >> 32 is 255, whereas
  // without the 1 it would be 254.
  explicit Divider(std::uint64_t d) : m((std::uint64_t{1} << 32) / d + 1) {}
  std::uint8_t operator()(std::uint64_t n) const {
    return static_cast<std::uint8_t>((n * m) >> 32);
  }
  std::uint64_t m;
};

// What the pixel step of one frame works with: the sizes before and after,
// the own windows in pixels, and whether the one-pass path applies.
struct PixelPlan {
  std::size_t w = 0, h = 0, nw = 0, nh = 0;
  std::size_t widest = 0;  // the widest box, in pixels
  std::vector<PixelSpan> spans;
  bool one_pass = false;
};

// Also the only check of the frame before pixels_one_pass, which reads the data without testing it
// again; a plan must therefore be used with the image it was made from.
std::expected<PixelPlan, std::string> plan_pixels(const platform::DisplayImage& image,
                                                  const std::vector<Rect>& windows, double width_pt,
                                                  double height_pt) {
  if (auto reason = unreadable_reason(image)) return std::unexpected(std::move(*reason));
  PixelPlan plan;
  plan.w = image.width;
  plan.h = image.height;
  std::tie(plan.nw, plan.nh) = scaled_size(plan.w, plan.h);
  plan.spans = pixel_spans(windows, plan.w, plan.h, width_pt, height_pt);
  std::size_t widest = 0;
  // Box widths can differ within a row: 8 columns shrunk to 3 give the boxes 0-3, 2-6 and 5-8, so
  // the widest, here 4, has to be searched for.
  for (std::size_t ox = 0; ox < plan.nw; ++ox) {
    const auto [x0, x1] = box(ox, plan.w, plan.nw);
    widest = std::max(widest, x1 - x0);
  }
  std::size_t tallest = 0;
  for (std::size_t oy = 0; oy < plan.nh; ++oy) {
    const auto [y0, y1] = box(oy, plan.h, plan.nh);
    tallest = std::max(tallest, y1 - y0);
  }
  plan.widest = widest;
  // The largest possible sum has to fit a 16-bit lane, and 257 * 255 is exactly 65535. Boxes of 4
  // x 4 hold 16 pixels and pass; 17 x 17 makes 289 and does not. A frame that keeps its size goes
  // step by step, where downscale returns it as it is.
  plan.one_pass = !(plan.nw == plan.w && plan.nh == plan.h) && widest * tallest <= max_lane_pixels;
  return plan;
}

// The step-by-step path, for frames the one-pass path does not take.
std::expected<RgbaImage, std::string> pixels_step_by_step(const platform::DisplayImage& image,
                                                          const std::vector<Rect>& windows,
                                                          double width_pt, double height_pt) {
  auto rgba = to_rgba(image);
  if (!rgba) return rgba;
  mask_windows(*rgba, windows, width_pt, height_pt);
  return downscale(std::move(*rgba));
}

// The masked pixel columns of one row: the row's spans, sorted and merged.
void masked_runs(const std::vector<PixelSpan>& spans, std::size_t y,
                 std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  // The caller passes the same vector for each row, so its storage is reused.
  runs.clear();
  for (const auto& span : spans) {
    if (y >= span.y0 && y < span.y1) runs.emplace_back(span.x0, span.x1);
  }
  // Once sorted by start, a run can only meet the last one kept: (10, 40), (30, 60) and (80, 90)
  // become (10, 60) and (80, 90). Unmerged, add_row would add columns 30 to 39 twice.
  std::ranges::sort(runs);
  std::size_t kept = 0;
  for (const auto& run : runs) {
    if (kept > 0 && run.first <= runs[kept - 1].second) {
      runs[kept - 1].second = std::max(runs[kept - 1].second, run.second);
    } else {
      // `kept` never passes the run being read, so compacting in place overwrites no run that is
      // still to come.
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
}

// Adds (or, for the first row of a box, stores) bytes of a row into the
// column sums.
template <bool First>
void add_bytes(std::uint16_t* column, const std::uint8_t* row, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    // Storing on a box's first row discards the previous box's sums without a separate clearing
    // pass. Later additions cannot wrap, because the one-pass plan limits the box size.
    column[i] = First ? row[i] : static_cast<std::uint16_t>(column[i] + row[i]);
  }
}

// The same for pixels painted out, which are never read from the frame.
template <bool First>
void add_masked(std::uint16_t* column, std::size_t from, std::size_t to) {
  for (std::size_t x = from; x < to; ++x) {
    std::uint16_t* lanes = column + x * 4;
    for (int c = 0; c < 3; ++c) {
      lanes[c] = First ? mask_level : static_cast<std::uint16_t>(lanes[c] + mask_level);
    }
    // The same opaque alpha that mask_windows writes, so both paths average equal values.
    lanes[3] = First ? 0xFF : static_cast<std::uint16_t>(lanes[3] + 0xFF);
  }
}

// Walks the row from left to right, taking bytes between the runs and the mask level inside them;
// `at` is the first column not yet handled. It needs runs that are sorted and disjoint, as
// masked_runs leaves them. With w = 100 and the run (10, 20), columns 0-9 and 20-99 come from the
// frame.
template <bool First>
void add_row(std::uint16_t* column, const std::uint8_t* row, std::size_t w,
             const std::vector<std::pair<std::size_t, std::size_t>>& runs) {
  std::size_t at = 0;
  for (const auto& [x0, x1] : runs) {
    add_bytes<First>(column, row, at * 4, x0 * 4);
    add_masked<First>(column, x0, x1);
    at = x1;
  }
  add_bytes<First>(column, row, at * 4, w * 4);
}

// The one-pass pixel step: hands each output row, as RGBA, to `emit(oy, row)`.
template <typename Emit>
void pixels_one_pass(const platform::DisplayImage& image, const PixelPlan& plan, Emit&& emit) {
  const std::size_t w = plan.w;
  const std::size_t h = plan.h;
  const std::size_t nw = plan.nw;
  const std::size_t nh = plan.nh;
  const std::size_t widest = plan.widest;
  // Column boxes are the same for each output row, so they are worked out once.
  std::vector<std::size_t> xs0(nw);
  std::vector<std::size_t> widths(nw);
  for (std::size_t ox = 0; ox < nw; ++ox) {
    const auto [x0, x1] = box(ox, w, nw);
    xs0[ox] = x0;
    widths[ox] = x1 - x0;
  }
  // Box heights are a handful of values: per height, one divider per output column.
  std::vector<std::vector<std::uint64_t>> multipliers(max_lane_pixels + 1);
  // Filled on first use of a box height. The plan keeps widest * tallest within max_lane_pixels,
  // so `rows` is a valid index, and the outer vector is never resized, so the returned reference
  // stays good.
  const auto multipliers_for = [&](std::size_t rows) -> const std::vector<std::uint64_t>& {
    auto& row = multipliers[rows];
    if (row.empty()) {
      row.resize(nw);
      for (std::size_t ox = 0; ox < nw; ++ox) row[ox] = Divider(rows * widths[ox]).m;
    }
    return row;
  };
  // Every box is summed over `widest` columns, those past its own end
  // masked out, so the loop has the same shape for every pixel; the zero
  // columns past the last pixel keep the reads inside.
  std::vector<std::uint16_t> columns((w + widest) * 4);
  std::vector<std::uint8_t> line(nw * 4);
  std::vector<std::pair<std::size_t, std::size_t>> runs;

  for (std::size_t oy = 0; oy < nh; ++oy) {
    const auto [y0, y1] = box(oy, h, nh);
    for (std::size_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = image.data.data() + y * image.bytes_per_row;
      masked_runs(plan.spans, y, runs);
      // The first row has to store, since `columns` still holds the sums of the box before it.
      if (y == y0) {
        add_row<true>(columns.data(), row, w, runs);
      } else {
        add_row<false>(columns.data(), row, w, runs);
      }
    }
    const std::uint64_t* by = multipliers_for(y1 - y0).data();
    // The frame is read once, from memory: the next box's rows are fetched
    // while this row is divided, a cache line per pixel, so the two overlap.
    std::size_t ahead = y1 * image.bytes_per_row;
    // For the last output row, box is asked for a row past the end and answers h + 1; the limit to
    // the data size keeps the prefetch inside the frame.
    const std::size_t ahead_end =
        std::min(box(oy + 1, h, nh).second * image.bytes_per_row, image.data.size());
    std::uint8_t* target = line.data();
    for (std::size_t ox = 0; ox < nw; ++ox, target += 4) {
      if (ahead < ahead_end) {
        __builtin_prefetch(image.data.data() + ahead);
        ahead += 64;
      }
      const std::uint16_t* first = &columns[xs0[ox] * 4];
      std::uint64_t sum = 0;
      for (std::size_t k = 0; k < widest; ++k) {
        std::uint64_t lanes;
        // Copied with memcpy because reading 16-bit elements through a 64-bit pointer would break
        // the aliasing rules.
        std::memcpy(&lanes, first + k * 4, 8);
        // Adds all four channels at once. No lane carries into the next, as each channel's sum
        // over a box is at most 65535.
        sum += k < widths[ox] ? lanes : 0;
      }
      const std::uint64_t m = by[ox];
      const auto divide = [m](std::uint64_t n) { return static_cast<std::uint8_t>((n * m) >> 32); };
      // Lanes in memory order: blue, green, red, alpha; the output is red, green, blue, alpha.
      target[0] = divide((sum >> 32) & 0xFFFF);
      target[1] = divide((sum >> 16) & 0xFFFF);
      target[2] = divide(sum & 0xFFFF);
      target[3] = divide((sum >> 48) & 0xFFFF);
    }
    // `line` is refilled for the next row, so `emit` must be done with the bytes, or have copied
    // them, when it returns.
    emit(oy, static_cast<const std::uint8_t*>(line.data()));
  }
}

}  // namespace

// Both paths give the same pixels, since they average the same boxes and round down. The one-pass
// path only avoids the full-size RGBA copy.
std::expected<RgbaImage, std::string> convert_mask_downscale(const platform::DisplayImage& image,
                                                             const std::vector<Rect>& windows,
                                                             double width_pt, double height_pt) {
  auto plan = plan_pixels(image, windows, width_pt, height_pt);
  if (!plan) return std::unexpected(std::move(plan.error()));
  if (!plan->one_pass) return pixels_step_by_step(image, windows, width_pt, height_pt);
  RgbaImage out{.width = plan->nw, .height = plan->nh, .pixels = {}};
  out.pixels.resize(plan->nw * plan->nh * 4);
  const std::size_t row_bytes = plan->nw * 4;
  pixels_one_pass(image, *plan, [&](std::size_t oy, const std::uint8_t* row) {
    std::memcpy(out.pixels.data() + oy * row_bytes, row, row_bytes);
  });
  return out;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  // EVP_EncodeBlock takes an int length: encode in whole groups of 3 bytes,
  // straight into the answer, each group's text followed by a NUL that the
  // next group overwrites.
  static constexpr std::size_t chunk = 3 * 1024 * 1024;
  // Four characters for each started group of 3 bytes: 10 bytes give 12 / 3 * 4 = 16. The extra
  // byte asked for below has room for the last NUL, which the returned length then cuts off.
  const std::size_t size = (bytes.size() + 2) / 3 * 4;
  out.resize_and_overwrite(size + 1, [&bytes](char* text, std::size_t) {
    std::size_t written = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      // Only the last piece can have a length that is not a multiple of 3, so padding appears
      // nowhere but at the very end of the text.
      const std::size_t n = std::min(chunk, bytes.size() - at);
      written +=
          static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text + written),
                                                   bytes.data() + at, static_cast<int>(n)));
    }
    return written;
  });
  return out;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  return base64(std::span<const std::uint8_t>(bytes));
}

// A problem with the image itself becomes a refused entry, and the other displays go on. A failure
// of the PNG work is returned as an error, which makes capture_screen give up the whole call.
std::expected<DisplayCapture, std::string> encode_display(platform::ScreenCapture& screen,
                                                          const DisplayInfo& display,
                                                          const std::vector<Rect>& own_windows) {
  auto image = screen.capture_display(display.id);
  if (!image) return refused_entry(display, "macOS returned no image for this display.");
  std::vector<Rect> relative;
  for (const auto& window : own_windows) {
    // Moves the windows from the shared desktop space to the display's own. On a display at x
    // 1440, a window at 1500 moves to 60 and one at 1400 to -40, whose start pixel_spans then
    // clamps to 0.
    if (!overlaps(window, display.bounds)) continue;
    relative.push_back(
        Rect{window.x - display.bounds.x, window.y - display.bounds.y, window.w, window.h});
  }
  auto plan = plan_pixels(*image, relative, display.bounds.w, display.bounds.h);
  if (!plan) return refused_entry(display, std::move(plan.error()));

  // The rows go into the PNG's filtered scanlines as they come, without a
  // whole RGBA image in between.
  KeptPngWork work;
  // Sized for the shrunken image: both branches below put exactly nh rows, from the top down,
  // before finish is called.
  if (auto started = work->start(plan->nw, plan->nh); !started) {
    return std::unexpected(std::move(started.error()));
  }
  if (plan->one_pass) {
    pixels_one_pass(*image, *plan,
                    [&work](std::size_t oy, const std::uint8_t* row) { work->put_row(oy, row); });
  } else {
    auto scaled = pixels_step_by_step(*image, relative, display.bounds.w, display.bounds.h);
    if (!scaled) return refused_entry(display, std::move(scaled.error()));
    for (std::size_t y = 0; y < scaled->height; ++y) {
      work->put_row(y, scaled->pixels.data() + y * scaled->width * 4);
    }
  }
  // All rows have been handed over, so the raw frame is let go before the PNG and its base64 text
  // are built, which lowers peak memory.
  image.reset();
  auto png = work->finish();
  if (!png) return std::unexpected(std::move(png.error()));
  return DisplayCapture{.monitor = display.index,
                        .label = display.label,
                        .png_base64 = base64(*png),
                        .width = static_cast<std::uint32_t>(plan->nw),
                        .height = static_cast<std::uint32_t>(plan->nh),
                        .refused = std::nullopt};
}

// Does not ask for screen recording permission; capture_screen_blocking does that first. An error
// here means no result at all, while a display refused on its own stays in the list as long as
// another one has an image.
std::expected<CaptureResult, std::string> capture_screen(
    const platform::Services& machine, const std::optional<std::string>& monitor) {
  auto displays = display_map::active_displays(machine.displays);
  if (displays.empty()) return std::unexpected(std::string("No displays could be enumerated."));
  // A blank monitor text counts as none given and keeps all displays.
  if (monitor && !text::trim(*monitor).empty()) {
    auto index = display_map::resolve_monitor(text::trim(*monitor), displays);
    if (!index) return std::unexpected(std::move(index.error()));
    std::erase_if(displays, [&](const DisplayInfo& d) { return d.index != *index; });
  }

  // The window list is read before the pixels: a window opened in between is
  // not checked.
  WindowMap map;
  const std::int64_t own_pid = machine.running_applications.own_pid();
  map.windows = display_map::window_list(machine.windows);
  map.apps = apps::running_apps(machine.running_applications);
  // An empty list is taken as a failed reading, not as an empty screen: with nothing to look
  // through, the checks below would find nothing to refuse.
  if (map.windows.empty() || map.apps.empty()) {
    return std::unexpected(std::string(window_map_unreadable_text));
  }
  for (auto pid : apps::self_pids_in(map.apps, own_pid)) map.own.insert(pid);

  // An off-limits window of unknown position could be on any display, so the whole call fails,
  // even when a single monitor was asked for.
  for (const auto& window : map.windows) {
    if (map.is_own(window) || menu_layer(window.layer) || window.bounds) continue;
    if (const auto* owner = blocked_owner(map.apps, window.pid)) {
      return std::unexpected(
          fmt::format("Not captured — {} is off limits and has a window whose position could not "
                      "be verified, so no display was photographed.",
                      owner->name));
    }
  }
  std::vector<Rect> own_windows;
  for (const auto& window : map.windows) {
    if (!map.is_own(window)) continue;
    // A window that cannot be placed cannot be masked, so no display is captured.
    if (!window.bounds) return std::unexpected(std::string(own_window_unverified_text));
    own_windows.push_back(*window.bounds);
  }

  CaptureResult result;
  for (const auto& display : displays) {
    // Judged for each display before its pixels are requested, so a blocked window on one monitor
    // leaves the others free to be captured.
    if (auto refusal = refusal_for(map, display)) {
      result.displays.push_back(refused_entry(display, std::move(*refusal)));
      continue;
    }
    auto entry = encode_display(machine.screen_capture, display, own_windows);
    if (!entry) return std::unexpected(std::move(entry.error()));
    result.displays.push_back(std::move(*entry));
  }

  const DisplayCapture* top = nullptr;
  // The loop above adds exactly one entry per display in the same order, so index i means the same
  // display in both lists. A main display with an image is preferred; otherwise the first entry
  // with an image is used.
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (displays[i].is_main && result.displays[i].png_base64) top = &result.displays[i];
  }
  if (top == nullptr) {
    auto with_image = std::ranges::find_if(
        result.displays, [](const DisplayCapture& d) { return d.png_base64.has_value(); });
    if (with_image != result.displays.end()) top = &*with_image;
  }
  if (top == nullptr) {
    // With no image at all, the first refusal becomes the error, so the caller still learns the
    // reason.
    auto refused = std::ranges::find_if(
        result.displays, [](const DisplayCapture& d) { return d.refused.has_value(); });
    if (refused != result.displays.end()) return std::unexpected(*refused->refused);
    return std::unexpected(std::string("No display could be captured."));
  }
  result.png_base64 = *top->png_base64;
  result.width = top->width;
  result.height = top->height;
  return result;
}

std::expected<CaptureResult, std::string> capture_screen_blocking(
    const command::App& app, const std::optional<std::string>& monitor) {
  // Runs before capture_screen reads the window list, so time spent on the permission does not
  // make that list older.
  if (auto allowed = jit::ensure_screen_recording(app, "look at the screen"); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  return capture_screen(app.machine(), monitor);
}

// Returns nullopt when the cache cannot answer: the monitor does not resolve, no frame belongs to
// it, or none of the chosen frames has an image.
std::optional<CaptureResult> from_cached(const std::vector<watch::CachedFrame>& frames,
                                         const std::optional<std::string>& monitor,
                                         platform::Displays& displays) {
  std::vector<DisplayCapture> entries;
  for (const auto& frame : frames) {
    entries.push_back(DisplayCapture{.monitor = frame.monitor,
                                     .label = frame.label,
                                     .png_base64 = frame.png_base64,
                                     .width = frame.width,
                                     .height = frame.height,
                                     .refused = frame.refused});
  }
  if (monitor && !text::trim(*monitor).empty()) {
    auto index =
        display_map::resolve_monitor(text::trim(*monitor), display_map::active_displays(displays));
    if (!index) return std::nullopt;
    std::erase_if(entries, [&](const DisplayCapture& d) { return d.monitor != *index; });
    if (entries.empty()) return std::nullopt;
  }
  // Takes the first frame with an image in cache order; unlike capture_screen, it gives the main
  // display no preference.
  auto top = std::ranges::find_if(entries,
                                  [](const DisplayCapture& d) { return d.png_base64.has_value(); });
  if (top == entries.end()) return std::nullopt;
  CaptureResult result{
      .displays = {}, .png_base64 = *top->png_base64, .width = top->width, .height = top->height};
  // `top` points into `entries`, so its image and size are copied out before the vector is moved.
  result.displays = std::move(entries);
  return result;
}

}  // namespace olvy_os::local::vision
