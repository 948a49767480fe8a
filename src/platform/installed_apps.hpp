#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvy_os::platform {

// An RGBA bitmap: 8 bits per channel, rows top to bottom without gaps.
struct Bitmap {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Installed application bundles, their identifiers and icons.
class InstalledApps {
 public:
  virtual ~InstalledApps() = default;

  // The full paths of the entries of `folder` (not recursive), in the order the
  // listing gives them (not sorted). An English sentence when the folder cannot
  // be read. Any thread.
  virtual std::expected<std::vector<std::string>, std::string> folder_entries(
      std::string_view folder) = 0;

  // The bundle identifier of the bundle at `bundle_path`; nullopt when the
  // bundle cannot be opened or has none. Any thread.
  virtual std::optional<std::string> bundle_id_at(std::string_view bundle_path) = 0;

  // The path of the application the system has registered under `bundle_id`,
  // if any. Any thread.
  virtual std::optional<std::string> application_path_for_bundle_id(std::string_view bundle_id) = 0;

  // The path of the application that opens web links by default, if any. Any thread.
  virtual std::optional<std::string> default_web_browser_path() = 0;

  // The icon of the file at `path` drawn into a square of `points` × `points`
  // points, at whatever pixel size the system renders that square; nullopt
  // when no bitmap comes back. Blocking-pool threads only.
  virtual std::optional<Bitmap> icon_bitmap(std::string_view path, double points) = 0;
};

}  // namespace olvy_os::platform
