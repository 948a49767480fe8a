#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class Clock;
class SecureInput;
}  // namespace olvy_os::platform

// The driving gate every action on another application passes first (the
// user's STOP switch, at most 3 accepted actions per rolling second, no action
// while secure keyboard input is on), and the indicator that shows it.
namespace olvy_os::local::act {

// The payload of "olvy-driving".
struct DrivingEvent {
  bool active = false;
  std::string action;
  bool stopped = false;
  std::optional<std::string> actor;  // the key is left out when absent
};

void to_json(nlohmann::ordered_json& out, const DrivingEvent& event);

class DrivingGate {
 public:
  static constexpr std::size_t max_actions_per_second = 3;

  // The gate, in order: STOP, the rate limit (an accepted attempt is
  // recorded), then secure input (a refusal there still counts). Any thread.
  std::expected<void, std::string> check(platform::Clock& clock,
                                         platform::SecureInput& secure_input);

  bool stopped() const { return stopped_.load(); }
  // Sets the STOP flag; returns its previous value.
  bool set_stopped(bool stopped) { return stopped_.exchange(stopped); }

 private:
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::deque<std::chrono::steady_clock::time_point> action_times_;
};

// The host's gate.
DrivingGate& driving_gate(const command::App& app);

// The host's gate over the application's clock and secure-input test.
std::expected<void, std::string> act_rails_check(const command::App& app);

// STOP alone, with the gate's sentence. An action that waited after the gate
// (for a card, for a worker) asks again right before it posts, so a STOP
// pressed meanwhile still holds it back. Records nothing.
std::expected<void, std::string> refuse_if_stopped(const command::App& app);

// Emits "olvy-driving" to every window with the flag's current value.
void emit_driving(const command::App& app, bool active, std::string action,
                  std::optional<std::string> actor);

// STOP: every later action is refused until resume.
void panic_stop(const command::App& app);

// Clears STOP and tells the interface.
void driving_resume(const command::App& app);

}  // namespace olvy_os::local::act
