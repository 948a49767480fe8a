/*
 * Reads and writes saved window geometries as JSON and fits a saved geometry to the monitors
 * present now. Loading and saving both go through files::SettingsFile and both apply keeps_place,
 * so a label that fails it is neither returned nor written back. Loading reports no error to its
 * caller: an entry that cannot be read is simply left out of the map. place touches no file; it
 * turns one geometry, the window's configuration and the monitor list into a size and an optional
 * position.
 */
#include "shell/window_state.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "context/identity.hpp"
#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"

namespace olvy_os::shell::window_state {
namespace {

using nlohmann::json;

constexpr std::string_view log_target = "olvy_os::shell::window_state";

// How much of the window's top edge must be on a monitor for the saved
// position to be kept: enough to grab the title bar.
constexpr int grab_height = 32;
constexpr int grab_width = 100;

// The four numbers are required and the two flags are optional, but a value of the wrong type in
// either group rejects the whole entry, so a half-filled geometry is not returned.
std::optional<Geometry> read_geometry(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  Geometry geometry;
  for (auto [key, field] :
       {std::pair{"x", &geometry.x}, std::pair{"y", &geometry.y},
        std::pair{"width", &geometry.width}, std::pair{"height", &geometry.height}}) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    auto value = it->get<std::int64_t>();
    // The bound makes the cast to int lossless and keeps sums such as x + width in overlaps far
    // from overflow.
    if (value < -100'000 || value > 100'000) return std::nullopt;
    *field = static_cast<int>(value);
  }
  for (auto [key, field] : {std::pair{"maximized", &geometry.maximized},
                            std::pair{"fullscreen", &geometry.fullscreen}}) {
    auto it = entry.find(key);
    if (it == entry.end()) continue;
    if (!it->is_boolean()) return std::nullopt;
    *field = it->get<bool>();
  }
  return geometry;
}

json write_geometry(const Geometry& geometry) {
  return json{{"x", geometry.x},
              {"y", geometry.y},
              {"width", geometry.width},
              {"height", geometry.height},
              {"maximized", geometry.maximized},
              {"fullscreen", geometry.fullscreen}};
}

// Edges that merely touch do not count: with a monitor from x 0 to 1920, a strip starting at 1920
// is outside.
bool overlaps(const Area& a, int x, int y, int width, int height) {
  return x < a.x + a.width && a.x < x + width && y < a.y + a.height && a.y < y + height;
}

}  // namespace

bool keeps_place(std::string_view label) {
  return context::is_app_window(label);
}

std::filesystem::path default_file() {
  return paths::config_dir() / context::app_identifier / file_name;
}

std::map<std::string, Geometry, std::less<>> load(const std::filesystem::path& file) {
  std::map<std::string, Geometry, std::less<>> windows;
  auto content = files::SettingsFile(file).read_json();
  if (!content) {
    if (content.error().kind != files::LoadError::missing) {
      log::warn(log_target, content.error().sentence + " Every window opens with its defaults.");
    }
    return windows;
  }
  if (!content->is_object()) {
    log::warn(log_target,
              fmt::format("The saved window state in {} is not a JSON object; every window "
                          "opens with its defaults.",
                          file.filename().string()));
    return windows;
  }
  for (const auto& [label, entry] : content->items()) {
    if (!keeps_place(label)) continue;
    if (auto geometry = read_geometry(entry)) {
      windows.emplace(label, *geometry);
    } else {
      // The label comes from the file: quoted, so it stays on one line.
      log::warn(log_target,
                fmt::format("The saved state of the window {} cannot be read; it opens "
                            "with its defaults.",
                            json(label).dump(-1, ' ', false, json::error_handler_t::replace)));
    }
  }
  return windows;
}

std::expected<void, std::string> save(const std::filesystem::path& file,
                                      const std::map<std::string, Geometry, std::less<>>& windows) {
  return files::SettingsFile(file).update_json(
      [&windows](const files::Loaded<json>& current) -> files::SettingsFile::Outcome {
        // Starts from what the file holds now, so windows absent from `windows` keep their
        // entries; a failed read or a non-object starts from an empty object.
        json all = current && current->is_object() ? *current : json::object();
        for (auto it = all.begin(); it != all.end();) {
          // erase already returns the entry after the removed one, so the loop header must not
          // advance as well.
          it = keeps_place(it.key()) ? std::next(it) : all.erase(it);
        }
        for (const auto& [label, geometry] : windows) {
          if (keeps_place(label)) all[label] = write_geometry(geometry);
        }
        return all.dump(2) + "\n";
      });
}

std::optional<Placement> place(const Geometry& saved, const WindowConfig& config,
                               const std::vector<Area>& monitors) {
  if (saved.width <= 0 || saved.height <= 0) return std::nullopt;
  Placement placement;
  // The minimum is applied here and again inside the cap below, so it wins over a small monitor.
  // With a minimum width of 800, a saved 3000 becomes 1920 on a 1920 monitor, while a saved 500
  // becomes 800 even on a 640 one.
  placement.width = std::max(saved.width, config.min_width);
  placement.height = std::max(saved.height, config.min_height);
  int widest = 0;
  int tallest = 0;
  for (const auto& monitor : monitors) {
    widest = std::max(widest, monitor.width);
    tallest = std::max(tallest, monitor.height);
  }
  if (widest > 0) placement.width = std::min(placement.width, std::max(widest, config.min_width));
  if (tallest > 0)
    placement.height = std::min(placement.height, std::max(tallest, config.min_height));
  // The strip starts at the saved left edge, and one shared pixel is enough. For a monitor
  // starting at x 0, a strip of 100 at x -99 still reaches it; at -100 it only touches the edge
  // and the position is dropped.
  int strip = std::min(grab_width, placement.width);
  bool reachable = std::ranges::any_of(monitors, [&](const Area& monitor) {
    return overlaps(monitor, saved.x, saved.y, strip, grab_height);
  });
  if (reachable) placement.position = std::pair{saved.x, saved.y};
  placement.maximized = saved.maximized;
  placement.fullscreen = saved.fullscreen;
  return placement;
}

}  // namespace olvy_os::shell::window_state
