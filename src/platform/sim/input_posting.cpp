/*
 * Turns mouse, scroll and key events into journal entries instead of delivering them to a process.
 * Each post first checks whether the scenario refuses that kind of event; a refusal returns false
 * and leaves no entry. The pid is recorded as given, without a check that such a process exists.
 */
#include "platform/sim/input_posting.hpp"

#include "platform/sim/state.hpp"
#include "text/unicode.hpp"

namespace olvy_os::platform::sim {
namespace {

// The lock ends with this call, before the caller records. `Journal::record` runs subscribers on
// the same thread, and they should not run while the machine's mutex is held.
bool creation_fails(const MachineState& state, std::string_view kind) {
  std::lock_guard lock(state.mutex);
  return state.scenario.event_creation_failures.contains(std::string(kind));
}

}  // namespace

bool InputPosting::post_mouse(std::int32_t pid, const MouseEvent& event) {
  if (creation_fails(machine_, "mouse")) return false;
  machine_.journal.record({{"kind", "mouse"},
                           {"pid", pid},
                           {"event", mouse_event_name(event.type)},
                           {"x", event.at.x},
                           {"y", event.at.y},
                           {"click_state", event.click_state}});
  return true;
}

bool InputPosting::post_scroll(std::int32_t pid, const ScrollEvent& event) {
  if (creation_fails(machine_, "scroll")) return false;
  machine_.journal.record({{"kind", "scroll"},
                           {"pid", pid},
                           {"x", event.at.x},
                           {"y", event.at.y},
                           {"wheel1", event.wheel1},
                           {"wheel2", event.wheel2}});
  return true;
}

bool InputPosting::post_key(std::int32_t pid, const KeyEvent& event) {
  if (creation_fails(machine_, "key")) return false;
  Journal::Entry entry{{"kind", "key"},
                       {"pid", pid},
                       {"key_code", event.key_code},
                       {"down", event.key_down},
                       {"modifiers", modifier_names(event.flags)}};
  // The field is absent for empty text, so a reader of the entry must test for "text" instead of
  // expecting an empty string.
  if (!event.text.empty()) entry["text"] = text::to_utf8(event.text);
  machine_.journal.record(std::move(entry));
  return true;
}

}  // namespace olvy_os::platform::sim
