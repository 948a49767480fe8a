#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/running_applications.hpp"
#include "platform/window_list.hpp"

// The running applications and the lookups on them. Holds no state: every call
// enumerates the applications afresh. All functions are safe on any thread.
namespace olvy_os::local::apps {

struct RunningApp {
  std::string name;                      // the localized name
  std::optional<std::string> bundle_id;  // absent for processes without one
  std::int64_t pid = 0;
  friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// This app's own identity.
inline constexpr std::string_view self_bundle_id = "com.vezira.app";

// True when the bundle id is present and equals "com.vezira.app" ignoring ASCII
// case; otherwise when the name, trimmed, equals the product name ignoring ASCII
// case.
bool is_self_app(std::optional<std::string_view> bundle_id, std::string_view name);

// The applications that have a name, sorted stably by their lower-cased names
// (UTF-8 byte order, a prefix first), adjacent repeats of a process id dropped.
std::vector<RunningApp> running_apps(platform::RunningApplications& system);

// The same ordering over a list already read.
std::vector<RunningApp> order_by_name(std::vector<RunningApp> apps);

// The own process id first, then every other running instance of this app.
std::vector<std::int64_t> self_pids_in(const std::vector<RunningApp>& apps, std::int64_t own_pid);

// The application the system has in front (may be this app), if it has a name.
std::optional<RunningApp> frontmost_app(platform::RunningApplications& system);

// The application of the front-most ordinary window (layer 0) that belongs
// neither to `leave_out` nor to this app.
std::optional<RunningApp> frontmost_other_app(platform::RunningApplications& system,
                                              platform::WindowList& windows,
                                              std::int64_t leave_out);

enum class LaunchState { not_running, launching, finished_launching };

// Among the running applications with exactly this bundle id: finished when
// any has finished launching.
LaunchState is_finished_launching(platform::RunningApplications& system,
                                  std::string_view bundle_id);

// The application a free-text query means: the trimmed, lower-cased query
// against the lower-cased bundle ids, then names equal to it, then names
// beginning with it, then names containing it; the first in name order wins
// within a pass. A blank query finds nothing without enumerating.
std::optional<RunningApp> find_app(platform::RunningApplications& system, std::string_view query);

}  // namespace olvy_os::local::apps
