/*
 * Answers questions about application bundles by scanning the machine's bundle list under its
 * mutex. No folders are stored: one exists only as the parent of some bundle's path. Lookups stop
 * at the first match, so the list's order decides between duplicates.
 */
#include "platform/sim/installed_apps.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sim/state.hpp"
#include "text/ascii.hpp"

namespace olvy_os::platform::sim {
namespace {

// The root keeps its slash: "/A.app" gives "/", "/Applications/A.app" gives "/Applications", and a
// path without a slash gives an empty string.
std::string parent_folder(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// Brings a folder to the form `parent_folder` yields, so "/Applications//" compares as
// "/Applications". The size test keeps "/" whole.
std::string without_trailing_slash(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

std::expected<std::vector<std::string>, std::string> InstalledApps::folder_entries(
    std::string_view folder) {
  auto wanted = without_trailing_slash(folder);
  std::vector<std::string> entries;
  {
    std::lock_guard lock(machine_.mutex);
    for (const auto& bundle : machine_.bundles()) {
      // Only direct children count: a bundle in "/Applications/Utilities" is not listed for
      // "/Applications".
      if (bundle.path && parent_folder(*bundle.path) == wanted) entries.push_back(*bundle.path);
    }
  }
  if (entries.empty())
    return std::unexpected("The folder " + wanted + " does not exist on the simulated Mac.");
  return entries;
}

std::optional<std::string> InstalledApps::bundle_id_at(std::string_view bundle_path) {
  std::lock_guard lock(machine_.mutex);
  for (const auto& bundle : machine_.bundles()) {
    if (bundle.path == bundle_path) return bundle.bundle_id;
  }
  return std::nullopt;
}

std::optional<std::string> InstalledApps::application_path_for_bundle_id(
    std::string_view bundle_id) {
  std::lock_guard lock(machine_.mutex);
  for (const auto& bundle : machine_.bundles()) {
    // A matching bundle without a path ends the search with no value, even if a later one has a
    // path.
    if (bundle.bundle_id && text::equals_ignoring_ascii_case(*bundle.bundle_id, bundle_id))
      return bundle.path;
  }
  return std::nullopt;
}

std::optional<std::string> InstalledApps::default_web_browser_path() {
  std::optional<std::string> browser;
  {
    // The lock must end before the call below, which takes the same mutex again.
    std::lock_guard lock(machine_.mutex);
    browser = machine_.scenario.default_browser;
  }
  if (!browser) return std::nullopt;
  return application_path_for_bundle_id(*browser);
}

std::optional<Bitmap> InstalledApps::icon_bitmap(std::string_view path, double points) {
  std::optional<Colour> colour;
  {
    std::lock_guard lock(machine_.mutex);
    for (const auto& bundle : machine_.bundles()) {
      if (bundle.path == path) {
        colour = bundle.icon;
        break;
      }
    }
  }
  // Written as a negated range so that NaN is refused too. The check comes before the rounding and
  // caps the bitmap at 1024 x 1024 pixels.
  if (!colour || !(points >= 1 && points <= 1024)) return std::nullopt;
  Bitmap bitmap;
  // 16.5 points round to 17, giving 17 x 17 x 4 = 1156 bytes.
  bitmap.width = bitmap.height = static_cast<std::size_t>(std::lround(points));
  bitmap.rgba.reserve(bitmap.width * bitmap.height * 4);
  for (std::size_t i = 0; i < bitmap.width * bitmap.height; ++i) {
    bitmap.rgba.insert(bitmap.rgba.end(), {colour->r, colour->g, colour->b, 0xFF});
  }
  return bitmap;
}

}  // namespace olvy_os::platform::sim
