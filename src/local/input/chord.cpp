/*
 * Translates a written chord into modifier flags and virtual key codes by table look-up.
 * parse_chord splits the text at plus signs, tries each part as a modifier first and otherwise
 * keeps it as the single key, which key_code_of resolves once the whole text has been read. The
 * modifier codes are then derived from the collected flags, so the order in which they were
 * written is lost on purpose.
 */
#include "local/input/chord.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "platform/input_posting.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::input {
namespace {

struct Modifier {
  std::string_view word;
  std::uint64_t flag;
};

// Several words share one flag, so "cmd+command+t" sets the same bit twice and equals "cmd+t".
// Words are compared exactly and must be in lower case here.
constexpr std::array<Modifier, 10> modifier_words = {{
    {"cmd", platform::modifier::command},
    {"command", platform::modifier::command},
    {"meta", platform::modifier::command},
    {"super", platform::modifier::command},
    {"shift", platform::modifier::shift},
    {"opt", platform::modifier::option},
    {"option", platform::modifier::option},
    {"alt", platform::modifier::option},
    {"ctrl", platform::modifier::control},
    {"control", platform::modifier::control},
}};

// The order in which modifier keys go down.
constexpr std::array<std::pair<std::uint64_t, std::uint16_t>, 4> modifier_keys = {{
    {platform::modifier::command, key_code::command},
    {platform::modifier::shift, key_code::shift},
    {platform::modifier::option, key_code::option},
    {platform::modifier::control, key_code::control},
}};

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 17> named_keys = {{
    {"return", 36},
    {"enter", 36},
    {"tab", 48},
    {"space", 49},
    {"delete", 51},
    {"backspace", 51},
    {"escape", 53},
    {"esc", 53},
    {"home", 115},
    {"pageup", 116},
    {"forwarddelete", 117},
    {"end", 119},
    {"pagedown", 121},
    {"left", 123},
    {"right", 124},
    {"down", 125},
    {"up", 126},
}};

// ANSI positions in the system's virtual key table, indexed by letter.
constexpr std::array<std::uint16_t, 26> letter_codes = {
    0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,  // a .. m
    45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};  // n .. z
// Indexed by the digit's value, and the codes do not rise evenly: 5 is 23 but 6 is 22, so they
// cannot be computed.
constexpr std::array<std::uint16_t, 10> digit_codes = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

std::optional<std::uint64_t> modifier_flag(std::string_view word) {
  for (const auto& m : modifier_words) {
    if (m.word == word) return m.flag;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> key_code_of(std::string_view name) {
  // The size counts bytes, so a non-ASCII letter takes the named-key path and finds nothing.
  // Upper-case letters find nothing either; parse_chord lower-cases first.
  if (name.size() == 1) {
    const char c = name.front();
    // For "t" the index is 19, which holds code 17.
    if (c >= 'a' && c <= 'z') return letter_codes[static_cast<std::size_t>(c - 'a')];
    if (c >= '0' && c <= '9') return digit_codes[static_cast<std::size_t>(c - '0')];
    return std::nullopt;
  }
  for (const auto& [key, code] : named_keys) {
    if (key == name) return code;
  }
  return std::nullopt;
}

std::expected<Chord, std::string> parse_chord(std::string_view chord) {
  Chord parsed;
  std::optional<std::string> key;
  std::size_t start = 0;
  // With no further plus sign, the end of the text closes the last part and start moves one past
  // it, ending the loop. An empty text makes one pass and fails later for want of a key.
  while (start <= chord.size()) {
    const std::size_t plus = std::min(chord.find('+', start), chord.size());
    const std::string part = text::to_lower(text::trim(chord.substr(start, plus - start)));
    start = plus + 1;
    // This also means the plus sign cannot be named as a key: "cmd++" has only a modifier left and
    // is refused.
    if (part.empty()) continue;
    if (auto flag = modifier_flag(part)) {
      // A second key is refused even when it repeats the first, as in "a+a".
      parsed.flags |= *flag;
    } else if (key) {
      return std::unexpected(fmt::format("More than one non-modifier key in \"{}\".", chord));
    } else {
      key = part;
    }
  }
  if (!key) return std::unexpected(fmt::format("No key to press in \"{}\".", chord));
  auto code = key_code_of(*key);
  if (!code) {
    return std::unexpected(fmt::format(
        "\"{}\" is not a key Kesh can press. Allowed: letters, digits, and named keys like "
        "return, tab, escape, arrows, delete.",
        *key));
  }
  parsed.key = *code;
  // Walking the table rather than the text fixes the order and removes repeats: "shift+cmd+t"
  // gives the modifier codes 55, 56 and the key 17.
  for (const auto& [flag, code_of_modifier] : modifier_keys) {
    if (parsed.flags & flag) parsed.modifier_codes.push_back(code_of_modifier);
  }
  return parsed;
}

}  // namespace olvy_os::local::input
