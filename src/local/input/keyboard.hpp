#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "local/apps.hpp"

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class InputPosting;
}

// Typing text into, and pressing one key chord in, a running application
// named by the model. Events are posted straight to the application's
// process; it is not brought to the front. The bodies of the keyboard
// commands: they run after the driving gate, on the blocking pool, and may
// wait there for consent cards.
namespace olvy_os::local::input {

struct Chord;

// Characters are Unicode scalar values.
inline constexpr std::size_t max_typed_characters = 5000;

// The application `app_text` names (trimmed; a name or a bundle id), after
// Accessibility, the screen gate and its grant for "{verb} {app name}" (cards
// if needed). Never this host. Blocking pool only.
std::expected<apps::RunningApp, std::string> resolve_target(
    const command::App& app, std::string_view app_text, std::string_view verb,
    const std::optional<std::string>& actor);

// "Typed {n} characters into {app}." or the refusal. The whole text goes in
// one keyboard event.
std::expected<std::string, std::string> type_text_blocking(const command::App& app,
                                                           std::string_view app_text,
                                                           std::string_view text,
                                                           const std::optional<std::string>& actor);

// "Pressed {chord} in {app}." or the refusal. The chord is checked before any
// permission is asked.
std::expected<std::string, std::string> press_keys_blocking(
    const command::App& app, std::string_view app_text, std::string_view chord,
    const std::optional<std::string>& actor);

// The checks on a text to type, made before anything is asked; the number of
// characters when it may be typed.
std::expected<std::size_t, std::string> check_text(std::string_view text);

// The chord's modifiers down (with the chord's flags), the key down and up
// (with the flags), the modifiers up in reverse order (no flags). False when
// an event could not be created; every key already down is then released
// before returning, so none is left held.
bool post_chord(platform::InputPosting& input, std::int32_t pid, const Chord& chord);

}  // namespace olvy_os::local::input
