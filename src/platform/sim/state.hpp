#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/sim/ax_tree.hpp"
#include "platform/sim/simulated_mac.hpp"

// The simulated Mac's mutable state, shared by its facility files.
namespace olvy_os::platform {

struct SimulatedMac::State {
  mutable std::mutex mutex;
  Scenario scenario;
  std::map<std::int32_t, std::shared_ptr<sim::AxTree>> trees;

  // Builds the trees of `scenario.ax`, retiring the ones they replace. The
  // scenario was validated when parsed, so building cannot fail here.
  void rebuild_trees();

  const SimApp* app_with_pid(std::int32_t pid) const;

  // Every known bundle: the installed ones, then those of running
  // applications not installed at the same path.
  std::vector<SimBundle> bundles() const;
};

RunningApplication to_running_application(const SimApp& app);

}  // namespace olvy_os::platform
