#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/sim/state.hpp"
#include "text/ascii.hpp"

namespace olvy_os::platform {
namespace {

constexpr std::string_view self_bundle_id = "com.vezira.app";

std::string parent_folder(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string without_trailing_slash(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

void raise_windows(Scenario& scenario, std::int32_t pid) {
  if (!scenario.windows) return;
  std::ranges::stable_partition(*scenario.windows, [pid](const nlohmann::json& window) {
    return window.is_object() && window.value("pid", nlohmann::json()) == pid;
  });
}

std::vector<RunningApplication> SimulatedMac::running_applications() {
  std::lock_guard lock(state_->mutex);
  std::vector<RunningApplication> apps;
  for (const auto& app : state_->scenario.apps) apps.push_back(to_running_application(app));
  sim::tick_launches(state_->scenario);
  return apps;
}

std::optional<RunningApplication> SimulatedMac::frontmost_application() {
  std::lock_guard lock(state_->mutex);
  if (!state_->scenario.frontmost_pid) return std::nullopt;
  const SimApp* app = state_->app_with_pid(*state_->scenario.frontmost_pid);
  if (!app) return std::nullopt;
  return to_running_application(*app);
}

std::optional<RunningApplication> SimulatedMac::application_with_pid(std::int32_t pid) {
  std::lock_guard lock(state_->mutex);
  const SimApp* app = state_->app_with_pid(pid);
  if (!app) return std::nullopt;
  return to_running_application(*app);
}

bool SimulatedMac::activate_application(std::int32_t pid) {
  {
    std::lock_guard lock(state_->mutex);
    const SimApp* app = state_->app_with_pid(pid);
    if (!app || app->refuses_activation) return false;
    state_->scenario.frontmost_pid = pid;
    raise_windows(state_->scenario, pid);
  }
  journal_.record({{"kind", "activate"}, {"pid", pid}});
  return true;
}

std::int32_t SimulatedMac::own_pid() {
  std::lock_guard lock(state_->mutex);
  if (state_->scenario.self_pid) return *state_->scenario.self_pid;
  for (const auto& app : state_->scenario.apps) {
    if (app.bundle.bundle_id == self_bundle_id) return app.pid;
  }
  return static_cast<std::int32_t>(::getpid());
}

std::expected<std::vector<std::string>, std::string> SimulatedMac::folder_entries(
    std::string_view folder) {
  auto wanted = without_trailing_slash(folder);
  std::vector<std::string> entries;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& bundle : state_->bundles()) {
      if (bundle.path && parent_folder(*bundle.path) == wanted) entries.push_back(*bundle.path);
    }
  }
  if (entries.empty())
    return std::unexpected("The folder " + wanted + " does not exist on the simulated Mac.");
  return entries;
}

std::optional<std::string> SimulatedMac::bundle_id_at(std::string_view bundle_path) {
  std::lock_guard lock(state_->mutex);
  for (const auto& bundle : state_->bundles()) {
    if (bundle.path == bundle_path) return bundle.bundle_id;
  }
  return std::nullopt;
}

std::optional<std::string> SimulatedMac::application_path_for_bundle_id(
    std::string_view bundle_id) {
  std::lock_guard lock(state_->mutex);
  for (const auto& bundle : state_->bundles()) {
    if (bundle.bundle_id && text::equals_ignoring_ascii_case(*bundle.bundle_id, bundle_id))
      return bundle.path;
  }
  return std::nullopt;
}

std::optional<std::string> SimulatedMac::default_web_browser_path() {
  std::optional<std::string> browser;
  {
    std::lock_guard lock(state_->mutex);
    browser = state_->scenario.default_browser;
  }
  if (!browser) return std::nullopt;
  return application_path_for_bundle_id(*browser);
}

std::optional<Bitmap> SimulatedMac::icon_bitmap(std::string_view path, double points) {
  std::optional<Colour> colour;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& bundle : state_->bundles()) {
      if (bundle.path == path) {
        colour = bundle.icon;
        break;
      }
    }
  }
  if (!colour || !(points >= 1 && points <= 1024)) return std::nullopt;
  Bitmap bitmap;
  bitmap.width = bitmap.height = static_cast<std::size_t>(std::lround(points));
  bitmap.rgba.reserve(bitmap.width * bitmap.height * 4);
  for (std::size_t i = 0; i < bitmap.width * bitmap.height; ++i) {
    bitmap.rgba.insert(bitmap.rgba.end(), {colour->r, colour->g, colour->b, 0xFF});
  }
  return bitmap;
}

std::expected<void, std::string> SimulatedMac::open(std::string_view target) {
  nlohmann::ordered_json launched;
  std::optional<std::int32_t> activated;
  {
    std::lock_guard lock(state_->mutex);
    auto& scenario = state_->scenario;
    if (auto failure = scenario.open_failures.find(std::string(target));
        failure != scenario.open_failures.end()) {
      return std::unexpected(failure->second);
    }
    auto running = std::ranges::find_if(
        scenario.apps, [&](const SimApp& app) { return app.bundle.path == target; });
    if (running != scenario.apps.end()) {
      scenario.frontmost_pid = running->pid;
      raise_windows(scenario, running->pid);
      activated = running->pid;
    } else if (auto installed = std::ranges::find(
                   scenario.installed, std::optional<std::string>(target), &SimBundle::path);
               installed != scenario.installed.end()) {
      std::int32_t pid = 1000;
      for (const auto& app : scenario.apps) pid = std::max(pid, app.pid + 1);
      auto name = std::string(target.substr(target.find_last_of('/') + 1));
      if (name.ends_with(".app")) name.resize(name.size() - 4);
      scenario.apps.push_back(SimApp{.name = name, .pid = pid, .bundle = *installed});
      scenario.frontmost_pid = pid;
      launched = {{"kind", "launch"}, {"pid", pid}, {"path", target}};
    }
  }
  journal_.record({{"kind", "open"}, {"target", target}});
  if (activated) journal_.record({{"kind", "activate"}, {"pid", *activated}});
  if (!launched.is_null()) journal_.record(std::move(launched));
  return {};
}

}  // namespace olvy_os::platform
