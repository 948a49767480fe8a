/*
 * Answers questions about running apps from the shared scenario instead of the real system. Each
 * method takes the machine's mutex before it reads the scenario, and activation also changes it.
 * Listing the apps moves launches forward, so a caller that polls the list sees a starting app
 * finish.
 */
#include "platform/sim/running_applications.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {
namespace {

constexpr std::string_view self_bundle_id = "com.vezira.app";

}  // namespace

std::vector<RunningApplication> RunningApplications::running_applications() {
  std::lock_guard lock(machine_.mutex);
  std::vector<RunningApplication> apps;
  for (const auto& app : machine_.scenario.apps) apps.push_back(to_running_application(app));
  // Ticks after the copies are made, so this poll still reports the old state: an app with one
  // poll left shows as launching here and as finished next time.
  tick_launches(machine_.scenario);
  return apps;
}

std::optional<RunningApplication> RunningApplications::frontmost_application() {
  std::lock_guard lock(machine_.mutex);
  if (!machine_.scenario.frontmost_pid) return std::nullopt;
  const SimApp* app = machine_.app_with_pid(*machine_.scenario.frontmost_pid);
  if (!app) return std::nullopt;
  return to_running_application(*app);
}

std::optional<RunningApplication> RunningApplications::application_with_pid(std::int32_t pid) {
  std::lock_guard lock(machine_.mutex);
  const SimApp* app = machine_.app_with_pid(pid);
  if (!app) return std::nullopt;
  return to_running_application(*app);
}

bool RunningApplications::activate_application(std::int32_t pid) {
  {
    std::lock_guard lock(machine_.mutex);
    const SimApp* app = machine_.app_with_pid(pid);
    // A refused or unknown pid leaves the front app as it was and journals nothing.
    if (!app || app->refuses_activation) return false;
    machine_.scenario.frontmost_pid = pid;
    raise_windows(machine_.scenario, pid);
  }
  machine_.journal.record({{"kind", "activate"}, {"pid", pid}});
  return true;
}

std::int32_t RunningApplications::own_pid() {
  std::lock_guard lock(machine_.mutex);
  // The scenario's own pid wins, then an app with this bundle id, then the real process.
  if (machine_.scenario.self_pid) return *machine_.scenario.self_pid;
  for (const auto& app : machine_.scenario.apps) {
    if (app.bundle.bundle_id == self_bundle_id) return app.pid;
  }
  return static_cast<std::int32_t>(::getpid());
}

}  // namespace olvy_os::platform::sim
