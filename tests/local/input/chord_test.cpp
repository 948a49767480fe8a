/*
 * Checks how chord text such as "cmd+shift+t" becomes a key code, modifier flags and modifier key
 * codes, and which sentence comes back when it cannot. Parser results are flattened to one line of
 * text so that successes and refusals share a table. The lookup from key name to code is then
 * checked on its own.
 */
#include "local/input/chord.hpp"

#include <gtest/gtest.h>

#include "platform/input_posting.hpp"

namespace olvy_os::local::input {
namespace {

namespace flag = platform::modifier;

// An error is returned as it stands; a success reads like "key 36 flags 0 mods", with any modifier
// codes added after "mods" in the order the parser gives them.
std::string outcome(const std::expected<Chord, std::string>& parsed) {
  if (!parsed) return parsed.error();
  std::string out =
      "key " + std::to_string(parsed->key) + " flags " + std::to_string(parsed->flags) + " mods";
  for (auto code : parsed->modifier_codes) out += " " + std::to_string(code);
  return out;
}

TEST(ParseChord, ReadsModifierWordsAndOneKey) {
  const auto cmd = std::to_string(flag::command);
  const auto cmd_shift = std::to_string(flag::command | flag::shift);
  const auto opt_ctrl = std::to_string(flag::option | flag::control);
  const std::string unknown_tail =
      " is not a key Kesh can press. Allowed: letters, digits, and named keys like return, tab, "
      "escape, arrows, delete.";
  struct Case {
    const char* chord;
    std::string expected;
  };
  // Spaces and case around words are ignored, empty parts are skipped, and modifier codes come out
  // in a fixed order, so "Shift + CMD" still gives 55 56. Two words for one modifier count once,
  // as in "super+meta+c". "x+f5" is refused for having two keys although f5 is not a known one, so
  // the count is judged before the name. Unknown keys are quoted in lower case, while the other
  // errors quote the chord as written.
  const Case cases[] = {
      {"cmd+shift+t", "key 17 flags " + cmd_shift + " mods 55 56"},
      {" Shift + CMD + T ", "key 17 flags " + cmd_shift + " mods 55 56"},
      {"return", "key 36 flags 0 mods"},
      {"enter", "key 36 flags 0 mods"},
      {"esc", "key 53 flags 0 mods"},
      {"ctrl+alt+delete", "key 51 flags " + opt_ctrl + " mods 58 59"},
      {"control+option+Backspace", "key 51 flags " + opt_ctrl + " mods 58 59"},
      {"super+meta+c", "key 8 flags " + cmd + " mods 55"},
      {"command+A", "key 0 flags " + cmd + " mods 55"},
      {"opt+0", "key 29 flags " + std::to_string(flag::option) + " mods 58"},
      {"++pagedown++", "key 121 flags 0 mods"},
      {"cmd+a+b", "More than one non-modifier key in \"cmd+a+b\"."},
      {"x+f5", "More than one non-modifier key in \"x+f5\"."},
      {"cmd+shift", "No key to press in \"cmd+shift\"."},
      {"", "No key to press in \"\"."},
      {"   ", "No key to press in \"   \"."},
      {"cmd++", "No key to press in \"cmd++\"."},
      {"F5", "\"f5\"" + unknown_tail},
      {"cmd+-", "\"-\"" + unknown_tail},
      {"cmd+É", "\"é\"" + unknown_tail},
      {"Page Up", "\"page up\"" + unknown_tail},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(parse_chord(c.chord)), c.expected) << '"' << c.chord << '"';
  }
}

TEST(KeyCode, KnowsTheAnsiLettersDigitsAndNamedKeys) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Lined up with letters by index: t is at index 19 and so expects 17.
  const std::uint16_t letter_codes[] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                        45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(key_code_of(letters.substr(i, 1)), letter_codes[i]) << letters[i];
  }
  const std::uint16_t digit_codes[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(key_code_of(std::to_string(d)), digit_codes[d]) << d;
  const std::pair<const char*, std::uint16_t> named[] = {
      {"return", 36},         {"enter", 36},  {"tab", 48},       {"space", 49}, {"delete", 51},
      {"backspace", 51},      {"escape", 53}, {"esc", 53},       {"home", 115}, {"pageup", 116},
      {"forwarddelete", 117}, {"end", 119},   {"pagedown", 121}, {"left", 123}, {"right", 124},
      {"down", 125},          {"up", 126}};
  for (const auto& [name, code] : named) EXPECT_EQ(key_code_of(name), code) << name;
  // "A" has no code here though "command+A" parses, so the parser has to lower-case before looking
  // a key up. A miss must be nullopt because 0 is the real code of "a".
  for (const char* unknown : {"A", "f1", "", "ab", "/", "kp0", "é"}) {
    EXPECT_EQ(key_code_of(unknown), std::nullopt) << unknown;
  }
}

}  // namespace
}  // namespace olvy_os::local::input
