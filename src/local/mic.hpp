#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/permissions.hpp"

namespace olvy_os::command {
class App;
}

// Microphone access for voice input.
namespace olvy_os::local::mic {

inline constexpr std::string_view microphone_pane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";

// Starts the system's microphone request (a prompt only when never asked) and
// answers the status read right after it, without waiting for the user: the
// call that raises the prompt therefore answers null. Any thread.
std::optional<bool> microphone_request(olvy_os::platform::Permissions& permissions);

// Opens the Microphone pane of System Settings. Waits for the opener tool:
// not on the main thread.
std::expected<void, std::string> local_open_microphone_settings(const command::App& app);

}  // namespace olvy_os::local::mic
