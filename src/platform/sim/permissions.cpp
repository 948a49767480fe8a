#include "platform/sim/state.hpp"

namespace olvy_os::platform {
namespace {

void journal_prompt(Journal& journal, std::string_view permission) {
  journal.record({{"kind", "permission_request"}, {"permission", permission}});
}

}  // namespace

bool SimulatedMac::accessibility_trusted() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.permissions.accessibility;
}

bool SimulatedMac::request_accessibility_trust() {
  bool trusted = false;
  {
    std::lock_guard lock(state_->mutex);
    auto& scenario = state_->scenario;
    // The system shows its prompt only to a process that is not trusted yet.
    if (scenario.permissions.accessibility) return true;
    if (scenario.permission_prompts.accessibility)
      scenario.permissions.accessibility = *scenario.permission_prompts.accessibility;
    trusted = scenario.permissions.accessibility;
  }
  journal_prompt(journal_, "accessibility");
  return trusted;
}

bool SimulatedMac::screen_capture_allowed() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.permissions.screen_recording;
}

bool SimulatedMac::request_screen_capture() {
  bool allowed = false;
  {
    std::lock_guard lock(state_->mutex);
    auto& scenario = state_->scenario;
    if (scenario.permissions.screen_recording) return true;
    if (scenario.permission_prompts.screen_recording) {
      scenario.permissions.screen_recording = *scenario.permission_prompts.screen_recording;
    }
    allowed = scenario.permissions.screen_recording;
  }
  journal_prompt(journal_, "screen_recording");
  return allowed;
}

int SimulatedMac::microphone_status() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.permissions.microphone;
}

void SimulatedMac::request_microphone_access() {
  {
    std::lock_guard lock(state_->mutex);
    auto& scenario = state_->scenario;
    // Only an undetermined permission prompts; a refused one stays refused.
    if (scenario.permissions.microphone != authorization::not_determined) return;
    if (scenario.permission_prompts.microphone)
      scenario.permissions.microphone = *scenario.permission_prompts.microphone;
  }
  journal_prompt(journal_, "microphone");
}

int SimulatedMac::calendar_status() {
  std::lock_guard lock(state_->mutex);
  return state_->scenario.permissions.calendar;
}

void SimulatedMac::request_calendar_access() {
  {
    std::lock_guard lock(state_->mutex);
    auto& scenario = state_->scenario;
    if (scenario.permissions.calendar != authorization::not_determined) return;
    if (scenario.permission_prompts.calendar)
      scenario.permissions.calendar = *scenario.permission_prompts.calendar;
  }
  journal_prompt(journal_, "calendar");
}

}  // namespace olvy_os::platform
