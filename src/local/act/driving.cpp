/*
 * Holds back actions through a STOP flag, a rolling rate limit and a secure-input test, and
 * reports the driving state to the interface. The flag is atomic and is read without the mutex,
 * which guards only the recorded action times. Stopping and resuming change the flag before they
 * emit, because the event reads its current value.
 */
#include "local/act/driving.hpp"

#include <string_view>

#include "command/app.hpp"
#include "command/host_events.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::act {
namespace {

constexpr std::string_view stopped_text =
    "The user hit STOP — no more actions run on this Mac until they resume from the driving "
    "indicator.";

}  // namespace

void to_json(nlohmann::ordered_json& out, const DrivingEvent& event) {
  out = nlohmann::ordered_json{
      {"active", event.active}, {"action", event.action}, {"stopped", event.stopped}};
  if (event.actor) out["actor"] = *event.actor;
}

// With attempts accepted at 0.0, 0.4 and 0.8 seconds, one at 1.0 is refused, since the first is
// exactly a second old; one at 1.1 drops it and passes. Refused attempts are not recorded here, so
// retrying does not lengthen the wait.
std::expected<void, std::string> DrivingGate::check(platform::Clock& clock,
                                                    platform::SecureInput& secure_input) {
  if (stopped_.load()) return std::unexpected(std::string(stopped_text));
  {
    std::lock_guard lock(mutex_);
    const auto now = clock.steady_now();
    // An entry exactly one second old still counts.
    while (!action_times_.empty()) {
      auto age = now - action_times_.front();
      if (age < std::chrono::nanoseconds::zero()) age = std::chrono::nanoseconds::zero();
      // Entries are in the order they were accepted, so the first one still inside the window ends
      // the clean-up.
      if (age <= std::chrono::seconds(1)) break;
      action_times_.pop_front();
    }
    if (action_times_.size() >= max_actions_per_second) {
      return std::unexpected(
          std::string("Slow down — at most 3 actions per second run on this Mac."));
    }
    action_times_.push_back(now);
  }
  // Asked after the mutex is released, so this query does not hold up checks on other threads.
  if (secure_input.secure_input_enabled()) {
    return std::unexpected(
        std::string("A password prompt has secure keyboard input right now — nothing is driven "
                    "until it closes."));
  }
  return {};
}

DrivingGate& driving_gate(const command::App& app) {
  return app.state<DrivingGate>();
}

std::expected<void, std::string> act_rails_check(const command::App& app) {
  return driving_gate(app).check(app.machine().clock, app.machine().secure_input);
}

std::expected<void, std::string> refuse_if_stopped(const command::App& app) {
  if (driving_gate(app).stopped()) return std::unexpected(std::string(stopped_text));
  return {};
}

void emit_driving(const command::App& app, bool active, std::string action,
                  std::optional<std::string> actor) {
  nlohmann::ordered_json payload =
      DrivingEvent{active, std::move(action), driving_gate(app).stopped(), std::move(actor)};
  app.emit(std::string(command::host_events::driving), std::move(payload));
}

void panic_stop(const command::App& app) {
  driving_gate(app).set_stopped(true);
  log::info("olvy_os::local::act", "[machine] panic stop — the user halted all driving");
  emit_driving(app, false, "stopped", std::nullopt);
}

void driving_resume(const command::App& app) {
  // The recorded action times stay, so actions accepted just before STOP still count towards the
  // limit after resuming.
  driving_gate(app).set_stopped(false);
  emit_driving(app, false, "resumed", std::nullopt);
}

}  // namespace olvy_os::local::act
