#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Key chords as the model writes them ("cmd+shift+t", "return"): modifier
// words and one key joined by plus signs, and the US keyboard's virtual key
// codes they press.
namespace olvy_os::local::input {

namespace key_code {
inline constexpr std::uint16_t command = 55;
inline constexpr std::uint16_t shift = 56;
inline constexpr std::uint16_t option = 58;
inline constexpr std::uint16_t control = 59;
}  // namespace key_code

struct Chord {
  std::uint64_t flags = 0;  // the modifiers' event flags, or-ed
  std::vector<std::uint16_t>
      modifier_codes;     // in going-down order: command, shift, option, control
  std::uint16_t key = 0;  // the one non-modifier key
  friend bool operator==(const Chord&, const Chord&) = default;
};

// The chord, or the sentence saying why it cannot be pressed: more than one
// key, no key, or a key that is not a letter, a digit or one of the named
// keys. Parts are trimmed and lower-cased; empty parts are skipped.
std::expected<Chord, std::string> parse_chord(std::string_view chord);

// The virtual key code of a trimmed, lower-cased key name: a single letter or
// digit, or a named key ("return", "esc", "pagedown", "left" ...).
std::optional<std::uint16_t> key_code_of(std::string_view name);

}  // namespace olvy_os::local::input
