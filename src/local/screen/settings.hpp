#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace olvy_os::command {
class App;
}

namespace olvy_os::local::screen {

inline constexpr std::string_view accessibility_pane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Opens the Accessibility pane of System Settings. Waits for the opener tool:
// not on the main thread.
std::expected<void, std::string> local_open_accessibility_settings(const command::App& app);

}  // namespace olvy_os::local::screen
