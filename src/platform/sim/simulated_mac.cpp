/*
 * Owns the shared machine state and wires every simulated backend to it. The factories load a
 * scenario, and the constructor builds the accessibility trees before any backend sees the state.
 * Afterwards the mutating methods edit the scenario under the state's mutex, so backends that read
 * it there see the change on their next call. Accessibility trees are kept apart from the
 * scenario, so changes that affect them must also retire or rebuild them.
 */
#include "platform/sim/simulated_mac.hpp"

#include "platform/sim/state.hpp"

#include <memory>

namespace olvy_os::platform {

namespace {

std::unique_ptr<sim::MachineState> machine_of(Scenario scenario) {
  auto machine = std::make_unique<sim::MachineState>();
  machine->scenario = std::move(scenario);
  // No lock is taken, as nothing else can reach the new state yet.
  machine->rebuild_trees();
  return machine;
}

}  // namespace

// state_ is declared before the backends, so it exists when they bind to *state_ and is destroyed
// after them. A null fallback is replaced here, so processes_ always receives a runner.
SimulatedMac::SimulatedMac(Scenario scenario, std::unique_ptr<ProcessRunner> fallback)
    : state_(machine_of(std::move(scenario))),
      displays_(*state_),
      windows_(*state_),
      screen_capture_(*state_),
      running_applications_(*state_),
      installed_apps_(*state_),
      accessibility_(*state_),
      input_(*state_),
      secure_input_(*state_),
      permissions_(*state_),
      processes_(*state_, fallback ? std::move(fallback) : std::make_unique<PosixProcessRunner>()),
      opener_(*state_) {}

SimulatedMac::~SimulatedMac() {
  // References handed out may outlive the machine; they must then fail.
  for (auto& [pid, tree] : state_->trees) tree->retired = true;
}

std::expected<std::unique_ptr<SimulatedMac>, std::string> SimulatedMac::from_environment() {
  auto scenario = load_scenario_from_environment();
  if (!scenario) return std::unexpected(scenario.error());
  return std::make_unique<SimulatedMac>(std::move(*scenario));
}

std::expected<std::unique_ptr<SimulatedMac>, std::string> SimulatedMac::from_file(
    const std::filesystem::path& path) {
  auto scenario = load_scenario_file(path);
  if (!scenario) return std::unexpected(scenario.error());
  return std::make_unique<SimulatedMac>(std::move(*scenario));
}

Journal& SimulatedMac::journal() {
  return state_->journal;
}

Services SimulatedMac::services(Clock& clock) {
  return Services{displays_,       windows_,       screen_capture_, running_applications_,
                  installed_apps_, accessibility_, input_,          secure_input_,
                  permissions_,    processes_,     opener_,         clock};
}

Scenario SimulatedMac::scenario() const {
  std::lock_guard lock(state_->mutex);
  // The copy is made before the lock is released, so it cannot mix two states.
  return state_->scenario;
}

std::expected<void, std::string> SimulatedMac::apply(const nlohmann::json& partial) {
  std::lock_guard lock(state_->mutex);
  // The merged scenario arrives as a separate value and is moved in only on success, which leaves
  // the current one intact after an error.
  auto changed = apply_to_scenario(state_->scenario, partial);
  if (!changed) return std::unexpected(changed.error());
  state_->scenario = std::move(*changed);
  // Other sections leave the trees alone, so existing accessibility references stay usable when,
  // say, only "windows" changes.
  if (partial.contains("ax")) state_->rebuild_trees();
  return {};
}

void SimulatedMac::set_accessibility_trusted(bool trusted) {
  std::lock_guard lock(state_->mutex);
  state_->scenario.permissions.accessibility = trusted;
}

void SimulatedMac::set_screen_recording_allowed(bool allowed) {
  std::lock_guard lock(state_->mutex);
  state_->scenario.permissions.screen_recording = allowed;
}

void SimulatedMac::set_microphone_status(int status) {
  std::lock_guard lock(state_->mutex);
  state_->scenario.permissions.microphone = status;
}

void SimulatedMac::set_calendar_status(int status) {
  std::lock_guard lock(state_->mutex);
  state_->scenario.permissions.calendar = status;
}

void SimulatedMac::set_secure_input(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->scenario.secure_input = on;
}

void SimulatedMac::set_frontmost_pid(std::optional<std::int32_t> pid) {
  std::lock_guard lock(state_->mutex);
  // Stored as given, without checking that a running application has this pid; an empty value
  // means no front-most application.
  state_->scenario.frontmost_pid = pid;
}

bool SimulatedMac::move_window(std::size_t index, const Rect& bounds) {
  std::lock_guard lock(state_->mutex);
  auto& windows = state_->scenario.windows;
  // Refuses when the scenario has no window list, when the index is past its end, or when the
  // entry is not an object.
  if (!windows || index >= windows->size() || !(*windows)[index].is_object()) return false;
  (*windows)[index]["bounds"] = {
      {"x", bounds.x}, {"y", bounds.y}, {"w", bounds.w}, {"h", bounds.h}};
  return true;
}

void SimulatedMac::quit_app(std::int32_t pid) {
  std::lock_guard lock(state_->mutex);
  auto& scenario = state_->scenario;
  std::erase_if(scenario.apps, [pid](const SimApp& app) { return app.pid == pid; });
  if (scenario.windows) {
    std::erase_if(*scenario.windows, [pid](const nlohmann::json& window) {
      // An entry without "pid" yields null, which equals no number, so that window stays.
      return window.is_object() && window.value("pid", nlohmann::json()) == pid;
    });
  }
  if (scenario.frontmost_pid == pid) scenario.frontmost_pid.reset();
  // Dropping the source entry too keeps a later rebuild_trees from bringing the tree back.
  scenario.ax.erase(pid);
  if (auto tree = state_->trees.find(pid); tree != state_->trees.end()) {
    // Retire before erasing: afterwards the map no longer leads to the tree, though outside
    // references may still hold it.
    tree->second->retired = true;
    state_->trees.erase(tree);
  }
}

}  // namespace olvy_os::platform
