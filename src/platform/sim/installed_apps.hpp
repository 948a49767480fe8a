/*
 * Declares lookups over the bundles of a machine state that is held by reference and must outlive
 * the object.
 */
#pragma once

#include "platform/installed_apps.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// Bundles installed or running, their folders, identifiers and icons.
class InstalledApps final : public platform::InstalledApps {
 public:
  explicit InstalledApps(MachineState& machine) : machine_(machine) {}

  std::expected<std::vector<std::string>, std::string> folder_entries(
      std::string_view folder) override;
  std::optional<std::string> bundle_id_at(std::string_view bundle_path) override;
  std::optional<std::string> application_path_for_bundle_id(std::string_view bundle_id) override;
  std::optional<std::string> default_web_browser_path() override;
  // Gives a square, opaque bitmap in the bundle's single icon colour, or no value when the path is
  // unknown, the bundle has no icon or the size is outside 1 to 1024.
  std::optional<Bitmap> icon_bitmap(std::string_view path, double points) override;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
