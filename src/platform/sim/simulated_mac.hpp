#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services.hpp"
#include "platform/sim/journal.hpp"
#include "platform/sim/scenario.hpp"

namespace olvy_os::platform {

// A Mac that exists only as data: every macOS facility the host uses, answered
// from one scenario (see scenario.hpp and README.md). Whatever the host asks it
// to do to other applications (input events, opened addresses, activations,
// accessibility actions, permission prompts) goes into the journal instead.
//
// Every method is safe to call from any thread. Reads see the scenario as it
// is at the moment of the call; the state-changing methods below let a test
// move the machine on.
class SimulatedMac final : public Displays,
                           public WindowList,
                           public ScreenCapture,
                           public RunningApplications,
                           public InstalledApps,
                           public Accessibility,
                           public InputPosting,
                           public SecureInput,
                           public Permissions,
                           public ProcessRunner,
                           public Opener {
 public:
  // `fallback` runs every program the simulated Mac does not answer itself
  // (it answers `mdfind`, `codesign` and `osascript`); without one, a
  // PosixProcessRunner.
  explicit SimulatedMac(Scenario scenario, std::unique_ptr<ProcessRunner> fallback = nullptr);
  ~SimulatedMac() override;
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  // The machine of load_scenario_from_environment(): the file named by
  // OLVY_SCENARIO, else the built-in scenario.
  static std::expected<std::unique_ptr<SimulatedMac>, std::string> from_environment();
  static std::expected<std::unique_ptr<SimulatedMac>, std::string> from_file(
      const std::filesystem::path& path);

  Journal& journal() { return journal_; }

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

  // The messaging time-out last set on this element, if any.
  std::optional<double> messaging_timeout_of(const AxRef& element) const;

  // --- Displays and windows --------------------------------------------------
  std::expected<std::vector<DisplayId>, int> active_display_ids(std::size_t capacity) override;
  DisplayId main_display_id() override;
  Rect display_bounds(DisplayId id) override;
  std::optional<std::vector<WindowDescription>> on_screen_windows() override;

  // --- Screen capture: each display's fill colour with the windows that carry
  // a "fill" colour painted over it, back to front.
  std::optional<DisplayImage> capture_display(DisplayId id) override;

  // --- Applications ----------------------------------------------------------
  std::vector<RunningApplication> running_applications() override;
  std::optional<RunningApplication> frontmost_application() override;
  std::optional<RunningApplication> application_with_pid(std::int32_t pid) override;
  bool activate_application(std::int32_t pid) override;
  std::int32_t own_pid() override;

  std::expected<std::vector<std::string>, std::string> folder_entries(
      std::string_view folder) override;
  std::optional<std::string> bundle_id_at(std::string_view bundle_path) override;
  std::optional<std::string> application_path_for_bundle_id(std::string_view bundle_id) override;
  std::optional<std::string> default_web_browser_path() override;
  std::optional<Bitmap> icon_bitmap(std::string_view path, double points) override;

  // --- Accessibility ---------------------------------------------------------
  AxRef application_element(std::int32_t pid) override;
  std::expected<AxValue, AxError> attribute_value(const AxRef& element,
                                                  std::string_view name) override;
  std::expected<std::vector<AxValue>, AxError> action_names(const AxRef& element) override;
  AxError perform_action(const AxRef& element, std::string_view action) override;
  AxError set_messaging_timeout(const AxRef& element, double seconds) override;

  // --- Input -----------------------------------------------------------------
  bool post_mouse(std::int32_t pid, const MouseEvent& event) override;
  bool post_scroll(std::int32_t pid, const ScrollEvent& event) override;
  bool post_key(std::int32_t pid, const KeyEvent& event) override;
  bool secure_input_enabled() override;

  // --- Permissions: a request shows a prompt (journalled) and, while the
  // permission is not granted or not determined, applies the scenario's
  // "permission_prompts" answer at once.
  bool accessibility_trusted() override;
  bool request_accessibility_trust() override;
  bool screen_capture_allowed() override;
  bool request_screen_capture() override;
  int microphone_status() override;
  void request_microphone_access() override;
  int calendar_status() override;
  void request_calendar_access() override;

  // --- Programs: `mdfind` and `codesign` answered from the scenario's bundles,
  // `osascript` by the simulated Safari (platform/sim/safari.hpp), each run
  // journalled; anything else goes to the fallback runner.
  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override;

  // --- The opener: journals the target. A target listed in "open_failures"
  // fails with its text; an application bundle's path launches that
  // application (or brings it forward when it runs).
  std::expected<void, std::string> open(std::string_view target) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
  Journal journal_;
  std::unique_ptr<ProcessRunner> fallback_;
};

}  // namespace olvy_os::platform
