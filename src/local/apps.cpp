/*
 * Answers questions about the running applications: which are there, which is in front, which are
 * the host itself and which one a text means. running_apps is the base of both the text search and
 * the window search; it drops unnamed applications and sorts by name, so ties go to the first in
 * that order. Each result is a copy from one moment, and the application may have quit before it
 * is used.
 */
#include "local/apps.hpp"

#include <algorithm>

#include "context/identity.hpp"
#include "local/display_map.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::apps {
namespace {

// The pointer leads into the caller's vector and holds only while that stays unchanged.
const RunningApp* first_with_pid(const std::vector<RunningApp>& apps, std::int64_t pid) {
  auto found = std::ranges::find(apps, pid, &RunningApp::pid);
  return found == apps.end() ? nullptr : &*found;
}

}  // namespace

// Either sign is enough: a different bundle id does not rule out a match by name.
bool is_self_app(std::optional<std::string_view> bundle_id, std::string_view name) {
  if (bundle_id && text::equals_ignoring_ascii_case(*bundle_id, self_bundle_id)) return true;
  return text::equals_ignoring_ascii_case(text::trim(name), context::product_name);
}

std::vector<RunningApp> order_by_name(std::vector<RunningApp> apps) {
  if (apps.size() >= 2) {
    std::vector<std::pair<std::string, RunningApp>> keyed;
    keyed.reserve(apps.size());
    // Keys are made once, not at each comparison. std::move is only a cast, so the name is still
    // there when to_lower reads it.
    for (auto& app : apps) keyed.emplace_back(text::to_lower(app.name), std::move(app));
    // std::string compares bytes as unsigned char, so this is UTF-8 byte order.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, RunningApp>::first);
    apps.clear();
    for (auto& [key, app] : keyed) apps.push_back(std::move(app));
  }
  std::vector<RunningApp> unique;
  for (auto& app : apps) {
    // Only neighbours are compared: pids 7, 7, 9 become 7, 9, while 7, 9, 7 stay as they are.
    if (!unique.empty() && unique.back().pid == app.pid) continue;
    unique.push_back(std::move(app));
  }
  return unique;
}

std::vector<RunningApp> running_apps(platform::RunningApplications& system) {
  std::vector<RunningApp> apps;
  for (auto& app : system.running_applications()) {
    if (!app.localized_name) continue;
    apps.push_back(RunningApp{std::move(*app.localized_name), std::move(app.bundle_id), app.pid});
  }
  return order_by_name(std::move(apps));
}

std::vector<std::int64_t> self_pids_in(const std::vector<RunningApp>& apps, std::int64_t own_pid) {
  // The host's own pid comes first even when the list lacks it, and the loop does not add it
  // twice.
  std::vector<std::int64_t> pids{own_pid};
  for (const auto& app : apps) {
    if (app.pid != own_pid && is_self_app(app.bundle_id, app.name)) pids.push_back(app.pid);
  }
  return pids;
}

std::optional<RunningApp> frontmost_app(platform::RunningApplications& system) {
  auto front = system.frontmost_application();
  if (!front || !front->localized_name) return std::nullopt;
  return RunningApp{std::move(*front->localized_name), std::move(front->bundle_id), front->pid};
}

std::optional<RunningApp> frontmost_other_app(platform::RunningApplications& system,
                                              platform::WindowList& windows,
                                              std::int64_t leave_out) {
  auto apps = running_apps(system);
  for (const auto& window : display_map::window_list(windows)) {
    // Only layer 0 counts here. The first fitting window decides, so this relies on the list
    // running from front to back.
    if (window.layer != 0 || window.pid == leave_out) continue;
    const RunningApp* owner = first_with_pid(apps, window.pid);
    if (!owner || is_self_app(owner->bundle_id, owner->name)) continue;
    return *owner;
  }
  return std::nullopt;
}

LaunchState is_finished_launching(platform::RunningApplications& system,
                                  std::string_view bundle_id) {
  bool running = false;
  for (const auto& app : system.running_applications()) {
    // The id must match exactly, case included, and an application without one never matches.
    if (app.bundle_id != bundle_id) continue;
    // One finished instance settles it, even if another with the same id is still starting.
    if (app.finished_launching) return LaunchState::finished_launching;
    running = true;
  }
  return running ? LaunchState::launching : LaunchState::not_running;
}

std::optional<RunningApp> find_app(platform::RunningApplications& system, std::string_view query) {
  auto q = text::to_lower(text::trim(query));
  if (q.empty()) return std::nullopt;
  auto apps = running_apps(system);
  std::vector<std::string> names;
  names.reserve(apps.size());
  for (const auto& app : apps) names.push_back(text::to_lower(app.name));

  // An equal bundle id is tried over the whole list first, so it beats any match by name.
  for (std::size_t i = 0; i < apps.size(); ++i) {
    if (apps[i].bundle_id && text::to_lower(*apps[i].bundle_id) == q) return apps[i];
  }
  // The tests go from strict to loose, each over all names: "foo" finds "Foo" even if "Foo Helper"
  // is listed too. The unary plus turns each lambda into a function pointer, giving the list one
  // element type.
  for (auto matches :
       {+[](const std::string&name, const std::string&q) { return name == q; },
        +[](const std::string&name, const std::string&q) { return name.starts_with(q); },
        +[](const std::string&name, const std::string&q) { return name.contains(q); }}) {
    for (std::size_t i = 0; i < apps.size(); ++i) {
      if (matches(names[i], q)) return apps[i];
    }
  }
  return std::nullopt;
}

}  // namespace olvy_os::local::apps
