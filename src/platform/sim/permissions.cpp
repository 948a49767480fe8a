/*
 * Reports permission states and plays out permission requests. A request writes the scenario's
 * prepared answer into the same permissions the status calls read, so later calls see it. The
 * change is made under the machine's mutex, and the prompt is journalled after its release, so a
 * subscriber that reacts to the entry already finds the new state.
 */
#include "platform/sim/permissions.hpp"

#include "platform/sim/state.hpp"

namespace olvy_os::platform::sim {
namespace {

// Call this with the machine's mutex released, since recording runs subscribers on this thread.
void journal_prompt(Journal& journal, std::string_view permission) {
  journal.record({{"kind", "permission_request"}, {"permission", permission}});
}

}  // namespace

bool Permissions::accessibility_trusted() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.permissions.accessibility;
}

bool Permissions::request_accessibility_trust() {
  bool trusted = false;
  {
    std::lock_guard lock(machine_.mutex);
    auto& scenario = machine_.scenario;
    // The system shows its prompt only to a process that is not trusted yet.
    if (scenario.permissions.accessibility) return true;
    // Without a prepared answer the permission stays refused, yet the prompt is still journalled.
    // The same holds for an answer of false, so each further request prompts again.
    if (scenario.permission_prompts.accessibility)
      scenario.permissions.accessibility = *scenario.permission_prompts.accessibility;
    trusted = scenario.permissions.accessibility;
  }
  journal_prompt(machine_.journal, "accessibility");
  return trusted;
}

bool Permissions::screen_capture_allowed() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.permissions.screen_recording;
}

bool Permissions::request_screen_capture() {
  bool allowed = false;
  {
    std::lock_guard lock(machine_.mutex);
    auto& scenario = machine_.scenario;
    // An existing grant returns without a prompt or a journal entry.
    if (scenario.permissions.screen_recording) return true;
    if (scenario.permission_prompts.screen_recording) {
      scenario.permissions.screen_recording = *scenario.permission_prompts.screen_recording;
    }
    // Read after the answer is applied, so a prepared grant makes this very request return true.
    allowed = scenario.permissions.screen_recording;
  }
  journal_prompt(machine_.journal, "screen_recording");
  return allowed;
}

int Permissions::microphone_status() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.permissions.microphone;
}

// Returns nothing; the caller learns the outcome from `microphone_status`. With no prepared answer
// the status stays undetermined, and the next request prompts again.
void Permissions::request_microphone_access() {
  {
    std::lock_guard lock(machine_.mutex);
    auto& scenario = machine_.scenario;
    // Only an undetermined permission prompts; a refused one stays refused.
    if (scenario.permissions.microphone != authorization::not_determined) return;
    if (scenario.permission_prompts.microphone)
      scenario.permissions.microphone = *scenario.permission_prompts.microphone;
  }
  journal_prompt(machine_.journal, "microphone");
}

int Permissions::calendar_status() {
  std::lock_guard lock(machine_.mutex);
  return machine_.scenario.permissions.calendar;
}

void Permissions::request_calendar_access() {
  {
    std::lock_guard lock(machine_.mutex);
    auto& scenario = machine_.scenario;
    // As with the microphone, a status already decided either way ends the request silently, so a
    // prepared answer cannot overturn an earlier refusal.
    if (scenario.permissions.calendar != authorization::not_determined) return;
    if (scenario.permission_prompts.calendar)
      scenario.permissions.calendar = *scenario.permission_prompts.calendar;
  }
  journal_prompt(machine_.journal, "calendar");
}

}  // namespace olvy_os::platform::sim
