#include "platform/sim/state.hpp"
#include "text/unicode.hpp"

namespace olvy_os::platform {
namespace {

bool creation_fails(const SimulatedMac::State& state, std::string_view kind) {
  std::lock_guard lock(state.mutex);
  return state.scenario.event_creation_failures.contains(std::string(kind));
}

}  // namespace

bool SimulatedMac::post_mouse(std::int32_t pid, const MouseEvent& event) {
  if (creation_fails(*state_, "mouse")) return false;
  journal_.record({{"kind", "mouse"},
                   {"pid", pid},
                   {"event", mouse_event_name(event.type)},
                   {"x", event.at.x},
                   {"y", event.at.y},
                   {"click_state", event.click_state}});
  return true;
}

bool SimulatedMac::post_scroll(std::int32_t pid, const ScrollEvent& event) {
  if (creation_fails(*state_, "scroll")) return false;
  journal_.record({{"kind", "scroll"},
                   {"pid", pid},
                   {"x", event.at.x},
                   {"y", event.at.y},
                   {"wheel1", event.wheel1},
                   {"wheel2", event.wheel2}});
  return true;
}

bool SimulatedMac::post_key(std::int32_t pid, const KeyEvent& event) {
  if (creation_fails(*state_, "key")) return false;
  Journal::Entry entry{{"kind", "key"},
                       {"pid", pid},
                       {"key_code", event.key_code},
                       {"down", event.key_down},
                       {"modifiers", modifier_names(event.flags)}};
  if (!event.text.empty()) entry["text"] = text::to_utf8(event.text);
  journal_.record(std::move(entry));
  return true;
}

bool SimulatedMac::secure_input_enabled() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.secure_input;
}

}  // namespace olvy_os::platform
