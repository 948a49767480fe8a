/*
 * Translates a menu shortcut into GTK accelerator text. The text is split at "+"; the last part is
 * looked up as the key and those before it as modifiers, both without regard to case. "Option+Esc"
 * thus becomes "<Alt>Escape". The first part that has no translation ends the work with a message.
 */
#include "shell/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace olvy_os::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF,
  // which a plain char can hold.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// An empty answer means the word is no modifier. The view points into the static table, so it
// outlives the local `key`.
std::string_view modifier_for(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> modifiers{{
      {"cmdorctrl", "<Control>"},
      {"commandorcontrol", "<Control>"},
      {"cmd", "<Control>"},
      {"command", "<Control>"},
      {"ctrl", "<Control>"},
      {"control", "<Control>"},
      {"shift", "<Shift>"},
      {"alt", "<Alt>"},
      {"option", "<Alt>"},
  }};
  std::string key = lower(word);
  for (auto [name, gtk] : modifiers) {
    if (key == name) return gtk;
  }
  return {};
}

std::expected<std::string, std::string> key_name(std::string_view key) {
  // The left-hand names must be in lower case, as they are compared with the lowered key. Keep the
  // array size equal to the number of rows: a larger one would add pairs with empty names.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 25> named{{
      {",", "comma"},
      {".", "period"},
      {"-", "minus"},
      {"=", "equal"},
      {"/", "slash"},
      {"\\", "backslash"},
      {";", "semicolon"},
      {"'", "apostrophe"},
      {"[", "bracketleft"},
      {"]", "bracketright"},
      {"`", "grave"},
      {"plus", "plus"},
      {"space", "space"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"tab", "Tab"},
      {"enter", "Return"},
      {"return", "Return"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"home", "Home"},
  }};
  // A lone "F" ends here as the letter "f" and never reaches the function keys.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key.front()))) {
    return lower(key);
  }
  std::string lowered = lower(key);
  for (auto [name, gtk] : named) {
    if (lowered == name) return std::string(gtk);
  }
  // Function keys F1 to F24.
  if (lowered.size() >= 2 && lowered.size() <= 3 && lowered.front() == 'f' &&
      std::ranges::all_of(lowered.substr(1), [](unsigned char c) { return std::isdigit(c); })) {
    // At most two digits get this far, so stoi cannot overflow. "f05" gives "F5", while "f0" and
    // "f25" fall through to the error.
    int number = std::stoi(lowered.substr(1));
    if (number >= 1 && number <= 24) return fmt::format("F{}", number);
  }
  return std::unexpected(fmt::format("The shortcut key '{}' has no name here.", key));
}

}  // namespace

std::expected<std::string, std::string> gtk_accelerator(std::string_view shortcut) {
  std::vector<std::string_view> parts;
  // "+" is a separator, except as the last character ("CmdOrCtrl++" is Control and plus).
  std::size_t start = 0;
  // `start` may equal the size, so that "Ctrl+" yields an empty last part, which is reported below
  // as a missing key. An empty shortcut takes the same way.
  while (start <= shortcut.size()) {
    std::size_t plus = shortcut.find('+', start);
    // In "CmdOrCtrl++" the "+" at 9 ends the modifier and start becomes 10; the next "+" is at 10
    // and is the last of 11 characters, so it is the key. A lone "+" is the key too.
    if (plus == start && plus + 1 == shortcut.size()) {
      parts.push_back("plus");
      break;
    }
    if (plus == std::string_view::npos) {
      parts.push_back(shortcut.substr(start));
      break;
    }
    parts.push_back(shortcut.substr(start, plus - start));
    start = plus + 1;
  }
  if (parts.empty() || parts.back().empty()) {
    return std::unexpected(fmt::format("The shortcut '{}' names no key.", shortcut));
  }
  std::string text;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string_view modifier = modifier_for(parts[i]);
    // An empty part in the middle, as in "Ctrl++F", is also turned away here.
    if (modifier.empty()) {
      return std::unexpected(
          fmt::format("The shortcut '{}' has an unknown modifier '{}'.", shortcut, parts[i]));
    }
    // Aliases can name one modifier twice: "Cmd+Ctrl+C" gives "<Control>c".
    if (text.find(modifier) == std::string::npos) text += modifier;
  }
  auto key = key_name(parts.back());
  if (!key) return std::unexpected(key.error());
  return text + *key;
}

}  // namespace olvy_os::shell
