#pragma once

#include <stdexcept>
#include <string>

#include "platform/services.hpp"

namespace olvy_os::platform {

// Raised by `Unavailable` for a method a test double did not provide.
class NotAvailable : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The base of test doubles: every method answers "<method> is not available
// here." — as the error of methods that return an English sentence, and as a
// `NotAvailable` exception from the rest, so a test that reaches an unexpected
// call fails naming it. A double overrides only what its test needs:
//
//   struct NoWindows : platform::Unavailable {
//     std::optional<std::vector<WindowDescription>> on_screen_windows() override { return {}; }
//   };
class Unavailable : public Displays,
                    public WindowList,
                    public ScreenCapture,
                    public RunningApplications,
                    public InstalledApps,
                    public Accessibility,
                    public InputPosting,
                    public SecureInput,
                    public Permissions,
                    public ProcessRunner,
                    public Opener,
                    public Clock {
 public:
  std::expected<std::vector<DisplayId>, int> active_display_ids(std::size_t capacity) override;
  DisplayId main_display_id() override;
  Rect display_bounds(DisplayId id) override;

  std::optional<std::vector<WindowDescription>> on_screen_windows() override;

  std::optional<DisplayImage> capture_display(DisplayId id) override;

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

  AxRef application_element(std::int32_t pid) override;
  std::expected<AxValue, AxError> attribute_value(const AxRef& element,
                                                  std::string_view name) override;
  std::expected<std::vector<AxValue>, AxError> action_names(const AxRef& element) override;
  AxError perform_action(const AxRef& element, std::string_view action) override;
  AxError set_messaging_timeout(const AxRef& element, double seconds) override;

  bool post_mouse(std::int32_t pid, const MouseEvent& event) override;
  bool post_scroll(std::int32_t pid, const ScrollEvent& event) override;
  bool post_key(std::int32_t pid, const KeyEvent& event) override;

  bool secure_input_enabled() override;

  bool accessibility_trusted() override;
  bool request_accessibility_trust() override;
  bool screen_capture_allowed() override;
  bool request_screen_capture() override;
  int microphone_status() override;
  void request_microphone_access() override;
  int calendar_status() override;
  void request_calendar_access() override;

  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override;

  std::expected<void, std::string> open(std::string_view target) override;

  std::chrono::system_clock::time_point system_now() override;
  std::chrono::steady_clock::time_point steady_now() override;
  void sleep_for(std::chrono::nanoseconds duration) override;

  // Every interface of this object, for code that takes the whole set.
  Services services();
};

// "<method> is not available here."
std::string not_available_sentence(std::string_view method);

}  // namespace olvy_os::platform
