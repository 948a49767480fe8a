/*
 * Turns raw display and window descriptions into numbered monitors, and matches free-text phrases
 * and windows to them. active_displays sorts the displays, then numbers and labels them;
 * resolve_monitor and apps_by_display both build on that order, in which the element at position i
 * carries index i + 1. apps_by_display joins the monitors with the parsed window list and the
 * running applications, giving each window to the monitor it overlaps most. The order of the
 * window list is kept all the way through, because it decides the order of the applications in the
 * result.
 */
#include "local/display_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "text/unicode.hpp"

namespace olvy_os::local::display_map {
namespace {

using nlohmann::json;

// A number that converts to a signed 64-bit integer without loss.
std::optional<std::int64_t> exact_int64(const json& value) {
  // In nlohmann::json is_number_integer is also true for unsigned values, so they are excluded
  // here and get their own range check below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto unsigned_value = value.get<std::uint64_t>();
    // 9223372036854775807 still converts; 9223372036854775808 would not fit the signed type and
    // gives nothing.
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_float()) {
    double number = value.get<double>();
    // 2^63 itself is out of range; every double below it in magnitude is exact.
    if (!std::isfinite(number) || number != std::trunc(number) || number < -0x1p63 ||
        number >= 0x1p63) {
      return std::nullopt;
    }
    // The range was checked first because casting an out-of-range double to an integer is
    // undefined. A layer of 25.0 becomes 25, while 25.5 was turned away by the truncation test.
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

// All four keys must be present and numeric; one bad value rejects the whole rectangle, so a
// half-filled one never gets out. Negative sizes do pass, and overlap_area later gives them no
// area.
std::optional<Rect> rect_of(const json& value) {
  if (!value.is_object()) return std::nullopt;
  Rect rect;
  for (auto [key, slot] :
       {std::pair{"x", &rect.x}, {"y", &rect.y}, {"w", &rect.w}, {"h", &rect.h}}) {
    auto found = value.find(key);
    if (found == value.end() || !found->is_number()) return std::nullopt;
    *slot = found->get<double>();
  }
  return rect;
}

// -1, 0 or 1; numbers that cannot be ordered compare equal.
int compare(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

// Overlap area of two rectangles; 0 unless both the width and the height of
// the intersection are positive.
double overlap_area(const Rect& a, const Rect& b) {
  // Right edge of the intersection minus its left edge: a window at x 1800 with width 400 on a
  // display spanning 0 to 1920 gives min(2200, 1920) - max(1800, 0) = 120.
  double width = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  double height = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  // Both sides are tested before multiplying, since two negative gaps, say -10 and -10, would give
  // a positive area of 100. The negated form also turns a not-a-number side into 0.
  if (!(width > 0 && height > 0)) return 0;
  return width * height;
}

// One leading plus is dropped because from_chars does not accept it: "+2" gives 2, while "-2" and
// "++2" give nothing. Digits too large for size_t also give nothing, so resolve_monitor goes on to
// treat them as an unknown phrase.
std::optional<std::size_t> parse_display_number(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<WindowRec> parse_window_list(
    const std::vector<platform::WindowDescription>& descriptions) {
  std::vector<WindowRec> windows;
  for (const auto& entry : descriptions) {
    if (!entry.is_object()) continue;
    auto layer = entry.find(platform::window_keys::layer);
    auto pid = entry.find(platform::window_keys::owner_pid);
    if (layer == entry.end() || pid == entry.end()) continue;
    auto layer_value = exact_int64(*layer);
    auto pid_value = exact_int64(*pid);
    if (!layer_value || !pid_value) continue;
    std::optional<Rect> bounds;
    if (auto found = entry.find(platform::window_keys::bounds); found != entry.end())
      bounds = rect_of(*found);
    // Appending in input order keeps the front-to-back order that apps_by_display depends on.
    windows.push_back(WindowRec{bounds, *pid_value, *layer_value});
  }
  return windows;
}

std::vector<WindowRec> window_list(platform::WindowList& windows) {
  auto descriptions = windows.on_screen_windows();
  if (!descriptions) return {};
  return parse_window_list(*descriptions);
}

bool left_to_right(const Rect& a, const Rect& b) {
  if (int by_x = compare(a.x, b.x); by_x != 0) return by_x < 0;
  return compare(a.y, b.y) < 0;
}

std::vector<DisplayInfo> active_displays(platform::Displays& displays) {
  auto ids = displays.active_display_ids(max_displays);
  if (!ids || ids->empty()) return {};
  // The limit is applied again to the list that came back, so the sort below stays within its
  // bound.
  if (ids->size() > max_displays) ids->resize(max_displays);
  // Only compared with the listed ids. If none matches, no display is marked main and
  // resolve_monitor answers "main" with an error.
  auto main_id = displays.main_display_id();

  struct Entry {
    platform::DisplayId id;
    Rect bounds;
  };
  std::vector<Entry> entries;
  for (auto id : *ids) {
    auto bounds = displays.display_bounds(id);
    entries.push_back(Entry{id, Rect{bounds.x, bounds.y, bounds.w, bounds.h}});
  }
  // Insertion sort: stable, and well defined even when a coordinate is not a
  // number (the comparison is then not a strict weak order). At most 16 items.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    // left_to_right is false for equal bounds, so mirrored displays keep the order in which they
    // were enumerated.
    for (std::size_t j = i; j > 0 && left_to_right(entries[j].bounds, entries[j - 1].bounds); --j) {
      std::swap(entries[j], entries[j - 1]);
    }
  }

  std::vector<DisplayInfo> result;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    bool is_main = entries[position].id == main_id;
    // Labels need the final position and the total, so they can be made only after sorting. A main
    // display at x 0 and another at x -1440 become "monitor 1 (left)" and "monitor 2 (right,
    // main)".
    result.push_back(DisplayInfo{display_label(position, entries.size(), is_main), position + 1,
                                 entries[position].bounds, entries[position].id, is_main});
  }
  return result;
}

// The position is 0-based and printed 1-based. Side words exist only for two or three displays,
// and a lone display is plain "monitor 1" even when it is the main one; the last of four, if main,
// is "monitor 4 (main)".
std::string display_label(std::size_t position, std::size_t count, bool is_main) {
  std::vector<std::string_view> words;
  if (count == 2) words.push_back(position == 0 ? "left" : "right");
  if (count == 3) words.push_back(position == 0 ? "left" : position == 1 ? "middle" : "right");
  if (is_main && count >= 2) words.push_back("main");
  if (words.empty()) return fmt::format("monitor {}", position + 1);
  return fmt::format("monitor {} ({})", position + 1, fmt::join(words, ", "));
}

// Expects the list in the order active_displays gives, since "left" is answered with 1 and "right"
// with the count without looking at any bounds.
std::expected<std::size_t, std::string> resolve_monitor(std::string_view phrase,
                                                        const std::vector<DisplayInfo>& displays) {
  const std::size_t n = displays.size();
  if (n == 0) return std::unexpected("No displays are connected.");

  // The kept words are views, so this string must stay alive and unchanged until they are joined.
  // "The #2 monitor." becomes "the  2 monitor " and ends up as "2".
  auto lowered = text::to_lower(phrase);
  std::ranges::replace(lowered, '#', ' ');
  std::ranges::replace(lowered, '.', ' ');
  std::vector<std::string_view> kept;
  for (auto word : text::split_whitespace(lowered)) {
    if (word == "my" || word == "on" || word == "the" || word == "screen" || word == "monitor" ||
        word == "display") {
      continue;
    }
    kept.push_back(word);
  }
  // A phrase made only of filler words, such as "my screen", leaves this empty and falls through
  // to the last error.
  auto cleaned = fmt::format("{}", fmt::join(kept, " "));

  if (auto number = parse_display_number(cleaned)) {
    // A number outside the range stops here instead of being tried as a word: 0, or 5 with three
    // displays, gets the "no monitor" sentence.
    if (*number >= 1 && *number <= n) return *number;
    return std::unexpected(fmt::format("There is no monitor {} — {} display{} connected.", *number,
                                       n, n == 1 ? " is" : "s are"));
  }
  if (cleaned == "left" || cleaned == "leftmost" || cleaned == "far left") return 1;
  if (cleaned == "right" || cleaned == "rightmost" || cleaned == "far right") return n;
  if (cleaned == "middle" || cleaned == "center" || cleaned == "centre") {
    // Three displays give 2, five give 3, and a single one gives 1; an even count has no middle
    // and is refused.
    if (n % 2 == 1) return n / 2 + 1;
    return std::unexpected(fmt::format(
        "With {} displays there is no single middle one — say left, right, or a monitor number.",
        n));
  }
  if (cleaned == "main" || cleaned == "primary" || cleaned == "builtin" || cleaned == "built-in" ||
      cleaned == "laptop") {
    auto main = std::ranges::find_if(displays, &DisplayInfo::is_main);
    if (main == displays.end())
      return std::unexpected("Could not tell which display is the main one.");
    return main->index;
  }
  return std::unexpected(fmt::format(
      "\"{}\" doesn't name a monitor — say a number (1–{}), left/right/middle, or main.", cleaned,
      n));
}

std::vector<AppsOnDisplay> apps_by_display(platform::Displays& displays,
                                           platform::WindowList& windows,
                                           platform::RunningApplications& system,
                                           std::int64_t leave_out) {
  auto monitors = active_displays(displays);
  // Without monitors there is nothing to attach applications to, so the applications and windows
  // are not queried.
  if (monitors.empty()) return {};
  auto running = apps::running_apps(system);
  std::vector<AppsOnDisplay> result;
  // Each monitor gets an entry up front, so one without applications still appears with an empty
  // list.
  for (auto& monitor : monitors)
    result.emplace_back(std::move(monitor), std::vector<apps::RunningApp>{});

  for (const auto& window : window_list(windows)) {
    if (window.pid == leave_out || window.layer != 0 || !window.bounds) continue;
    std::optional<std::size_t> best;
    double best_area = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
      double area = overlap_area(*window.bounds, result[i].first.bounds);
      // The strict comparison gives a tie to the monitor further left and leaves a window that
      // touches no monitor unassigned. With areas of 12000 on the first and 28000 on the second,
      // the second wins.
      if (area > best_area) {
        best_area = area;
        best = i;
      }
    }
    if (!best) continue;
    auto& listed = result[*best].second;
    // The first window seen fixes the application's place in this list; later ones on the same
    // monitor add nothing. The same application can still be listed on another monitor through
    // another window.
    if (std::ranges::find(listed, window.pid, &apps::RunningApp::pid) != listed.end()) continue;
    auto owner = std::ranges::find(running, window.pid, &apps::RunningApp::pid);
    if (owner == running.end() || apps::is_self_app(owner->bundle_id, owner->name)) continue;
    listed.push_back(*owner);
  }
  return result;
}

}  // namespace olvy_os::local::display_map
