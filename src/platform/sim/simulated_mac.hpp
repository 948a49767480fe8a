#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services.hpp"
#include "platform/sim/accessibility.hpp"
#include "platform/sim/displays.hpp"
#include "platform/sim/input_posting.hpp"
#include "platform/sim/installed_apps.hpp"
#include "platform/sim/journal.hpp"
#include "platform/sim/opener.hpp"
#include "platform/sim/permissions.hpp"
#include "platform/sim/process_runner.hpp"
#include "platform/sim/running_applications.hpp"
#include "platform/sim/scenario.hpp"
#include "platform/sim/screen_capture.hpp"
#include "platform/sim/secure_input.hpp"
#include "platform/sim/window_list.hpp"

namespace olvy_os::platform {

namespace sim {
struct MachineState;
}

// A Mac that exists only as data: every macOS facility the host uses, answered
// from one scenario (see scenario.hpp and README.md). Whatever the host asks it
// to do to other applications (input events, opened addresses, activations,
// accessibility actions, permission prompts) goes into the journal instead.
// This object holds the scenario and the journal and hands out one simulated
// backend per platform interface (the files beside this one), all over them.
//
// Every method is safe to call from any thread. Reads see the scenario as it
// is at the moment of the call; the state-changing methods below let a test
// move the machine on.
class SimulatedMac final {
 public:
  // `fallback` runs every program the simulated Mac does not answer itself
  // (it answers `mdfind`, `codesign` and `osascript`); without one, a
  // PosixProcessRunner.
  explicit SimulatedMac(Scenario scenario, std::unique_ptr<ProcessRunner> fallback = nullptr);
  ~SimulatedMac();
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  // The machine of load_scenario_from_environment(): the file named by
  // OLVY_SCENARIO, else the built-in scenario.
  static std::expected<std::unique_ptr<SimulatedMac>, std::string> from_environment();
  static std::expected<std::unique_ptr<SimulatedMac>, std::string> from_file(
      const std::filesystem::path& path);

  Journal& journal();

  // This machine as the host's set of backends, with `clock` for time.
  Services services(Clock& clock);

  // A copy of the scenario as it stands now.
  Scenario scenario() const;

  // --- Moving the machine on -------------------------------------------------

  // Replaces the sections named by the keys of `partial` (same form as a
  // scenario file), e.g. {"windows": [...]} or {"ax": {...}}. Nothing changes
  // when the partial scenario has a problem. Accessibility references into a
  // replaced tree fail from then on as invalid elements.
  std::expected<void, std::string> apply(const nlohmann::json& partial);

  void set_accessibility_trusted(bool trusted);
  void set_screen_recording_allowed(bool allowed);
  void set_microphone_status(int status);
  void set_calendar_status(int status);
  void set_secure_input(bool on);
  void set_frontmost_pid(std::optional<std::int32_t> pid);
  // Gives the window at `index` (0 is the front-most) new bounds. False when
  // there is no such window or it is not an object.
  bool move_window(std::size_t index, const Rect& bounds);
  // The application quits: it leaves the running list, its windows close and
  // references into its accessibility tree turn invalid.
  void quit_app(std::int32_t pid);

  // --- The simulated backends, one per platform interface ---------------------
  sim::Displays& displays() { return displays_; }
  sim::WindowList& windows() { return windows_; }
  sim::ScreenCapture& screen_capture() { return screen_capture_; }
  sim::RunningApplications& running_applications() { return running_applications_; }
  sim::InstalledApps& installed_apps() { return installed_apps_; }
  sim::Accessibility& accessibility() { return accessibility_; }
  sim::InputPosting& input() { return input_; }
  sim::SecureInput& secure_input() { return secure_input_; }
  sim::Permissions& permissions() { return permissions_; }
  sim::ProcessRunner& processes() { return processes_; }
  sim::Opener& opener() { return opener_; }

 private:
  std::unique_ptr<sim::MachineState> state_;
  sim::Displays displays_;
  sim::WindowList windows_;
  sim::ScreenCapture screen_capture_;
  sim::RunningApplications running_applications_;
  sim::InstalledApps installed_apps_;
  sim::Accessibility accessibility_;
  sim::InputPosting input_;
  sim::SecureInput secure_input_;
  sim::Permissions permissions_;
  sim::ProcessRunner processes_;
  sim::Opener opener_;
};

}  // namespace olvy_os::platform
