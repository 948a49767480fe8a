#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

// Window size, position and state kept across launches, one entry per window
// label, in ".window-state.json" in the application's configuration folder.
namespace olvy_os::shell::window_state {

inline constexpr std::string_view file_name = ".window-state.json";

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const Geometry&) const = default;
};

// A monitor's area in screen pixels.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Whether a window's place is kept: the main window and the detached panels.
// A sign-in window's label is new each time ("oauth-" and the time), so an
// entry for it would never be read and would stay in the file for ever.
bool keeps_place(std::string_view label);

// The configuration folder named by the application identifier + file_name.
std::filesystem::path default_file();

// Every entry of the file that reads as a geometry, for a window that keeps
// its place; a missing or broken file gives none, and a broken entry is
// skipped.
std::map<std::string, Geometry, std::less<>> load(const std::filesystem::path& file);

// Replaces the entries of `windows` that keep their place in the file,
// keeping the others; entries of windows that do not (left by earlier
// versions) are dropped.
std::expected<void, std::string> save(const std::filesystem::path& file,
                                      const std::map<std::string, Geometry, std::less<>>& windows);

// How to open a window with a saved geometry: the size no smaller than the
// window's minimum and no larger than the largest monitor, and the position
// kept only when the window's top strip lies on a monitor (else nullopt for
// the position, and the window is placed as its configuration says).
struct Placement {
  int width = 0;
  int height = 0;
  std::optional<std::pair<int, int>> position;
  bool maximized = false;
  bool fullscreen = false;
};
std::optional<Placement> place(const Geometry& saved, const WindowConfig& config,
                               const std::vector<Area>& monitors);

}  // namespace olvy_os::shell::window_state
