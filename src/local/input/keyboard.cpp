/*
 * Sends text or a chord to another application's process after a fixed series of checks. Both
 * entry points first validate their input, then let resolve_target find the application and obtain
 * consent, then look again at the stop switch and secure input just before posting. The first
 * refusal ends the call and its sentence is returned. Typing posts one event, while a chord goes
 * through post_chord, which tracks the releases it still owes.
 */
#include "local/input/keyboard.hpp"

#include <vector>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/driving.hpp"
#include "local/act/indicator.hpp"
#include "local/input/chord.hpp"
#include "local/jit/cards.hpp"
#include "local/screen/gate.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::input {
namespace {

constexpr std::string_view secure_input_text =
    "A password prompt has secure input right now — refusing to send any keystroke.";

}  // namespace

// The checks run from general to specific: Accessibility, a matching application, not this host,
// the screen gate, then the grant for this action. The later ones need the bundle id, name or pid
// that the look-up provides.
std::expected<apps::RunningApp, std::string> resolve_target(
    const command::App& app, std::string_view app_text, std::string_view verb,
    const std::optional<std::string>& actor) {
  if (auto trusted = jit::ensure_accessibility(app, "type on this Mac"); !trusted) {
    return std::unexpected(std::move(trusted.error()));
  }
  const auto name = text::trim(app_text);
  auto target = apps::find_app(app.machine().running_applications, name);
  if (!target) return std::unexpected(fmt::format("No running app matches \"{}\".", name));
  // Tested ahead of the gates, so a name that matches this host never leads to a request to drive
  // it.
  if (target->pid == app.machine().running_applications.own_pid()) {
    return std::unexpected(std::string("Olvy OS never types into its own window."));
  }
  if (auto refused = screen::gate_app(target->bundle_id, target->name)) {
    return std::unexpected(std::move(*refused));
  }
  if (auto drivable =
          act::ensure_app_drivable(app, target->bundle_id, target->name,
                                   fmt::format("{} {}", verb, target->name), actor, target->pid);
      !drivable) {
    return std::unexpected(std::move(drivable.error()));
  }
  return std::move(*target);
}

std::expected<std::size_t, std::string> check_text(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("Nothing to type."));
  // Counted in code points, not bytes or UTF-16 units: a two-byte accented letter is one, and an
  // emoji with a skin-tone modifier is two. Exactly 5000 passes and 5001 is refused.
  const std::size_t characters = text::code_point_count(text);
  if (characters > max_typed_characters) {
    return std::unexpected(fmt::format(
        "That is more text than Kesh will type in one go ({} char cap).", max_typed_characters));
  }
  return characters;
}

bool post_chord(platform::InputPosting& input, std::int32_t pid, const Chord& chord) {
  // The releases still owed, last one first to go.
  std::vector<platform::KeyEvent> owed;
  auto release_all = [&] {
    // Results are ignored so that one failed release does not keep the others from being tried.
    // The lambda returns false so callers can return it directly.
    for (auto it = owed.rbegin(); it != owed.rend(); ++it) (void)input.post_key(pid, *it);
    return false;
  };
  for (auto code : chord.modifier_codes) {
    // A key enters the owed list only after its key-down succeeded, so a failed one gets no
    // release.
    if (!input.post_key(pid, {code, true, chord.flags, {}})) return release_all();
    owed.push_back({code, false, 0, {}});
  }
  if (!input.post_key(pid, {chord.key, true, chord.flags, {}})) return release_all();
  owed.push_back({chord.key, false, chord.flags, {}});
  // The normal releases are the owed ones in order; one that fails is still
  // owed and is tried once more with the rest.
  while (!owed.empty()) {
    // For "cmd+shift+t" the downs are 55, 56, 17 and the ups 17, 56, 55. A failure here makes the
    // result false even if the second try succeeds.
    if (!input.post_key(pid, owed.back())) return release_all();
    owed.pop_back();
  }
  return true;
}

std::expected<std::string, std::string> type_text_blocking(
    const command::App& app, std::string_view app_text, std::string_view text,
    const std::optional<std::string>& actor) {
  // Runs first, so empty or overlong text is refused before the user sees a consent card.
  auto characters = check_text(text);
  if (!characters) return std::unexpected(std::move(characters.error()));
  auto target = resolve_target(app, app_text, "type into", actor);
  if (!target) return std::unexpected(std::move(target.error()));
  // The cards and look-ups since the gate took time: STOP may be on by now.
  if (auto running = act::refuse_if_stopped(app); !running) {
    return std::unexpected(std::move(running.error()));
  }
  // Checked after consent, because a password prompt may have appeared while the cards were open.
  if (app.machine().secure_input.secure_input_enabled()) {
    return std::unexpected(std::string(secure_input_text));
  }
  bool posted = false;
  {
    // The block limits the indicator's lifetime to the posting itself; it is destroyed before the
    // result is turned into a sentence.
    act::DrivingIndicator indicator(app, fmt::format("Typing in {}", target->name), actor);
    // One key-down carries the whole text; the receiving application types it
    // as given, so no key-up follows.
    posted = app.machine().input.post_key(static_cast<std::int32_t>(target->pid),
                                          {0, true, 0, text::to_utf16(text)});
  }
  if (!posted) return std::unexpected(std::string("macOS could not create the keyboard event."));
  // Reports the code point count from check_text, which can be smaller than the number of UTF-16
  // units sent.
  return fmt::format("Typed {} characters into {}.", *characters, target->name);
}

std::expected<std::string, std::string> press_keys_blocking(
    const command::App& app, std::string_view app_text, std::string_view chord,
    const std::optional<std::string>& actor) {
  auto parsed = parse_chord(chord);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  auto target = resolve_target(app, app_text, "press keys in", actor);
  if (!target) return std::unexpected(std::move(target.error()));
  // The cards and look-ups since the gate took time: STOP may be on by now.
  if (auto running = act::refuse_if_stopped(app); !running) {
    return std::unexpected(std::move(running.error()));
  }
  if (app.machine().secure_input.secure_input_enabled()) {
    return std::unexpected(std::string(secure_input_text));
  }
  bool posted = false;
  {
    // Shows the chord as the caller wrote it, as the final sentence does, while the events come
    // from the parsed form.
    act::DrivingIndicator indicator(app, fmt::format("Pressing {} in {}", chord, target->name),
                                    actor);
    posted = post_chord(app.machine().input, static_cast<std::int32_t>(target->pid), *parsed);
  }
  // A failed release leads here too, although the key-down had already been posted by then.
  if (!posted) return std::unexpected(std::string("macOS could not create the key event."));
  return fmt::format("Pressed {} in {}.", chord, target->name);
}

}  // namespace olvy_os::local::input
