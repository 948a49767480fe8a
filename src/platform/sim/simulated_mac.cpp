#include "platform/sim/simulated_mac.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform {

void SimulatedMac::State::rebuild_trees() {
  for (auto& [pid, tree] : trees) tree->retired = true;
  trees.clear();
  for (const auto& [pid, root] : scenario.ax) {
    auto built = sim::build_ax_tree(pid, root, "ax");
    if (built) trees[pid] = *built;
  }
}

const SimApp* SimulatedMac::State::app_with_pid(std::int32_t pid) const {
  for (const auto& app : scenario.apps) {
    if (app.pid == pid) return &app;
  }
  return nullptr;
}

std::vector<SimBundle> SimulatedMac::State::bundles() const {
  std::vector<SimBundle> all = scenario.installed;
  for (const auto& app : scenario.apps) {
    if (!app.bundle.path) continue;
    bool listed =
        std::ranges::any_of(all, [&](const SimBundle& b) { return b.path == app.bundle.path; });
    if (!listed) all.push_back(app.bundle);
  }
  return all;
}

RunningApplication to_running_application(const SimApp& app) {
  return RunningApplication{.localized_name = app.name,
                            .bundle_id = app.bundle.bundle_id,
                            .pid = app.pid,
                            .finished_launching = app.finished_launching,
                            .bundle_path = app.bundle.path};
}

SimulatedMac::SimulatedMac(Scenario scenario, std::unique_ptr<ProcessRunner> fallback)
    : state_(std::make_unique<State>()), fallback_(std::move(fallback)) {
  if (!fallback_) fallback_ = std::make_unique<PosixProcessRunner>();
  state_->scenario = std::move(scenario);
  state_->rebuild_trees();
}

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

Services SimulatedMac::services(Clock& clock) {
  return Services{*this, *this, *this, *this, *this, *this,
                  *this, *this, *this, *this, *this, clock};
}

Scenario SimulatedMac::scenario() const {
  std::lock_guard lock(state_->mutex);
  return state_->scenario;
}

std::expected<void, std::string> SimulatedMac::apply(const nlohmann::json& partial) {
  std::lock_guard lock(state_->mutex);
  auto changed = apply_to_scenario(state_->scenario, partial);
  if (!changed) return std::unexpected(changed.error());
  state_->scenario = std::move(*changed);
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
  state_->scenario.frontmost_pid = pid;
}

bool SimulatedMac::move_window(std::size_t index, const Rect& bounds) {
  std::lock_guard lock(state_->mutex);
  auto& windows = state_->scenario.windows;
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
      return window.is_object() && window.value("pid", nlohmann::json()) == pid;
    });
  }
  if (scenario.frontmost_pid == pid) scenario.frontmost_pid.reset();
  scenario.ax.erase(pid);
  if (auto tree = state_->trees.find(pid); tree != state_->trees.end()) {
    tree->second->retired = true;
    state_->trees.erase(tree);
  }
}

}  // namespace olvy_os::platform
