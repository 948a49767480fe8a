#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "local/jit/registry.hpp"

namespace olvy_os::command {
class App;
}

// The requirements acting code asks for, each raising a consent card when the
// permission is missing. All of them block their thread while a card waits:
// call them on the blocking pool only.
namespace olvy_os::local::jit {

// Raises a card through the host's registry, emitting its event through
// `app`, and waits up to `timeout` for the user's answer.
std::expected<void, std::string> ask_with_timeout_as(const command::App& app, GrantKind kind,
                                                     std::string subject, std::string display_name,
                                                     std::string action,
                                                     std::chrono::milliseconds timeout,
                                                     std::optional<std::string> actor);

// Cards can be raised once the set-up step has kept the application handle;
// before that these fail with `not_started_text`. `app` emits the card.

// macOS Accessibility for the host; `purpose` is the card's action.
std::expected<void, std::string> ensure_accessibility(const command::App& app,
                                                      std::string_view purpose);

// macOS Screen Recording for the host.
std::expected<void, std::string> ensure_screen_recording(const command::App& app,
                                                         std::string_view purpose);

// Access to `path`: inside the workspace or a granted folder, else a folder card.
std::expected<void, std::string> ensure_folder(const command::App& app, std::string_view path,
                                               std::string_view action);

// What an allowed card grants, by kind, before the waiting requests are settled.
std::expected<void, std::string> apply_grant(const command::App& app, GrantKind kind,
                                             const std::string& subject,
                                             const std::string& display_name);

inline constexpr std::string_view not_started_text =
    "Consent cards are not available yet — the app is still starting.";

}  // namespace olvy_os::local::jit
