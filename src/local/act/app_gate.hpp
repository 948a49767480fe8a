#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace olvy_os::command {
class App;
}

namespace olvy_os::local::act {

// The application gate, after the driving gate: no bundle id, no drive; a
// block-listed application or a changed signature is refused; an application
// without a grant gets a consent card and is checked again once allowed.
// `pid` names the running copy to be driven, whose bundle's signature is the
// one checked. Blocks while a card waits: blocking pool only.
std::expected<void, std::string> ensure_app_drivable(
    const command::App& app, const std::optional<std::string>& bundle_id,
    std::string_view display_name, std::string_view action, const std::optional<std::string>& actor,
    std::optional<std::int64_t> pid = std::nullopt);

// The bundle path of a running process, when the system knows it.
std::optional<std::string> bundle_path_of_pid(const command::App& app, std::int64_t pid);

// The bundle path of the running application with this bundle id (ASCII case
// ignored), when one runs.
std::optional<std::string> bundle_path_of_running(const command::App& app,
                                                  std::string_view bundle_id);

}  // namespace olvy_os::local::act
