/*
 * Derives what the backends need from the scenario: live accessibility trees, application lookups
 * and the combined bundle list. Apart from accessibility_trusted, the member functions take no
 * lock and rely on the caller holding the mutex.
 */
#include "platform/sim/state.hpp"

#include <algorithm>

namespace olvy_os::platform::sim {

void MachineState::rebuild_trees() {
  // Clearing the map does not end trees that others still share, so they are flagged first.
  for (auto& [pid, tree] : trees) tree->retired = true;
  trees.clear();
  for (const auto& [pid, root] : scenario.ax) {
    auto built = build_ax_tree(pid, root, "ax");
    if (built) trees[pid] = *built;
  }
}

const SimApp* MachineState::app_with_pid(std::int32_t pid) const {
  for (const auto& app : scenario.apps) {
    if (app.pid == pid) return &app;
  }
  // A non-null result points into scenario.apps, so it must not be used after that list changes or
  // the mutex is released.
  return nullptr;
}

std::vector<SimBundle> MachineState::bundles() const {
  std::vector<SimBundle> all = scenario.installed;
  for (const auto& app : scenario.apps) {
    if (!app.bundle.path) continue;
    // Compares against bundles added by this loop too, so two running applications with one path
    // give one entry.
    bool listed =
        std::ranges::any_of(all, [&](const SimBundle& b) { return b.path == app.bundle.path; });
    if (!listed) all.push_back(app.bundle);
  }
  return all;
}

bool MachineState::accessibility_trusted() const {
  // The mutex is not recursive, so a caller must not already hold it.
  std::lock_guard lock(mutex);
  return scenario.permissions.accessibility;
}

RunningApplication to_running_application(const SimApp& app) {
  return RunningApplication{.localized_name = app.name,
                            .bundle_id = app.bundle.bundle_id,
                            .pid = app.pid,
                            .finished_launching = app.finished_launching,
                            .bundle_path = app.bundle.path};
}

}  // namespace olvy_os::platform::sim
