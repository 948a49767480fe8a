#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/running_applications.hpp"
#include "platform/sim/ax_tree.hpp"
#include "platform/sim/journal.hpp"
#include "platform/sim/scenario.hpp"

// The simulated Mac's mutable state, shared by the simulated backends.
namespace olvy_os::platform::sim {

struct MachineState {
  mutable std::mutex mutex;
  Scenario scenario;
  std::map<std::int32_t, std::shared_ptr<AxTree>> trees;
  Journal journal;

  // Builds the trees of `scenario.ax`, retiring the ones they replace. The
  // scenario was validated when parsed, so building cannot fail here. Under
  // `mutex`.
  void rebuild_trees();

  // Under `mutex`.
  const SimApp* app_with_pid(std::int32_t pid) const;

  // Every known bundle: the installed ones, then those of running
  // applications not installed at the same path. Under `mutex`.
  std::vector<SimBundle> bundles() const;

  // Takes `mutex`.
  bool accessibility_trusted() const;
};

RunningApplication to_running_application(const SimApp& app);

}  // namespace olvy_os::platform::sim
