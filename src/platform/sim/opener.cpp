/*
 * Opens a target by updating the scenario under the machine's mutex and journalling the result
 * after releasing it. A running application is matched before an installed one, so opening a
 * bundle twice launches it once and then activates it. A target that is neither, such as a web
 * address, still succeeds and leaves just the "open" entry.
 */
#include "platform/sim/opener.hpp"

#include <algorithm>

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {

std::expected<void, std::string> Opener::open(std::string_view target) {
  nlohmann::ordered_json launched;
  std::optional<std::int32_t> activated;
  {
    std::lock_guard lock(machine_.mutex);
    auto& scenario = machine_.scenario;
    if (auto failure = scenario.open_failures.find(std::string(target));
        failure != scenario.open_failures.end()) {
      // Leaves before anything is changed or journalled.
      return std::unexpected(failure->second);
    }
    auto running = std::ranges::find_if(
        scenario.apps, [&](const SimApp& app) { return app.bundle.path == target; });
    if (running != scenario.apps.end()) {
      scenario.frontmost_pid = running->pid;
      raise_windows(machine_.scenario, running->pid);
      activated = running->pid;
    } else if (auto installed = std::ranges::find(
                   scenario.installed, std::optional<std::string>(target), &SimBundle::path);
               installed != scenario.installed.end()) {
      // Picks one above the highest pid in use, but at least 1000: pids 400 and 1200 give 1201,
      // and no applications give 1000.
      std::int32_t pid = 1000;
      for (const auto& app : scenario.apps) pid = std::max(pid, app.pid + 1);
      // "/Applications/Notes.app" becomes "Notes". Without a slash, npos + 1 wraps to 0 and the
      // whole target is used.
      auto name = std::string(target.substr(target.find_last_of('/') + 1));
      if (name.ends_with(".app")) name.resize(name.size() - 4);
      scenario.apps.push_back(SimApp{.name = name, .pid = pid, .bundle = *installed});
      scenario.frontmost_pid = pid;
      launched = {{"kind", "launch"}, {"pid", pid}, {"path", target}};
    }
  }
  machine_.journal.record({{"kind", "open"}, {"target", target}});
  if (activated) machine_.journal.record({{"kind", "activate"}, {"pid", *activated}});
  if (!launched.is_null()) machine_.journal.record(std::move(launched));
  return {};
}

}  // namespace olvy_os::platform::sim
