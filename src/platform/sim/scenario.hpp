#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/sim/safari.hpp"

// The description of a simulated Mac: its monitors, running and installed
// applications, windows, accessibility trees, permissions and failure switches.
// The JSON form is described in src/platform/sim/README.md; parsing checks every
// key and answers one English sentence naming the first problem.
namespace olvy_os::platform {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// How a display answers a capture, so the capture's failure paths can be tried.
enum class CaptureMode {
  image,
  no_image,
  bits_per_pixel_24,
  no_data_provider,
  unreadable,
  short_buffer
};

// The most pixels a simulated display may have at its scale (8192 x 8192).
inline constexpr std::uint64_t max_display_pixels = 64ull * 1024 * 1024;

struct SimDisplay {
  DisplayId id = 0;
  Rect bounds;
  bool main = false;
  double scale = 1;  // pixels per point
  Colour fill{0x3A, 0x6E, 0xA5};
  CaptureMode capture = CaptureMode::image;
  std::size_t row_padding = 0;  // bytes after each row of a capture
};

// `broken`: the bundle describes a team but fails verification, as a bundle
// changed after it was signed does.
enum class Signature { unsigned_code, team, apple, broken };

// An application bundle on disk; also the bundle of a running application.
struct SimBundle {
  std::optional<std::string> path;
  std::optional<std::string> bundle_id;
  std::optional<std::string> team;
  Signature signature = Signature::unsigned_code;
  std::optional<Colour> icon;  // nullopt: no icon can be made
};

struct SimApp {
  std::optional<std::string> name;
  std::int32_t pid = 0;
  SimBundle bundle;
  bool finished_launching = true;
  bool refuses_activation = false;
  // Reads of the running list left before a launch started on the machine
  // finishes (not a scenario key).
  int launch_polls_left = 0;
};

struct PermissionState {
  bool accessibility = true;
  bool screen_recording = true;
  int microphone = 0;
  int calendar = 0;
};

// What the user answers when a system prompt appears; absent: the prompt
// changes nothing.
struct PermissionPrompts {
  std::optional<bool> accessibility;
  std::optional<bool> screen_recording;
  std::optional<int> microphone;
  std::optional<int> calendar;
};

struct Scenario {
  std::string description;
  std::vector<SimDisplay> displays;       // the system's order
  std::optional<int> display_list_error;  // the display enumeration fails with this code
  std::vector<SimApp> apps;               // the system's order
  std::optional<std::vector<nlohmann::json>> windows =
      std::vector<nlohmann::json>{};  // front to back, raw; nullopt: no list
  std::optional<std::int32_t> frontmost_pid;
  std::optional<std::int32_t> self_pid;
  PermissionState permissions;
  PermissionPrompts permission_prompts;
  bool secure_input = false;
  std::map<std::int32_t, nlohmann::json> ax;  // accessibility tree per process id
  std::vector<SimBundle> installed;
  std::optional<std::string> default_browser;        // bundle id
  std::set<std::string> event_creation_failures;     // "mouse", "scroll", "key"
  std::map<std::string, std::string> open_failures;  // target -> the opener's error
  sim::SafariModel safari;
};

// Moves the process's windows in front of all others, keeping their order.
void raise_windows(Scenario& scenario, std::int32_t pid);

// The scenario in `document`, or a sentence naming the first problem.
std::expected<Scenario, std::string> parse_scenario(const nlohmann::json& document);

// Replaces the sections named by the keys of `partial` (a scenario object with
// only some keys); the rest of `base` stays.
std::expected<Scenario, std::string> apply_to_scenario(Scenario base,
                                                       const nlohmann::json& partial);

std::expected<Scenario, std::string> parse_scenario_text(std::string_view json_text);
std::expected<Scenario, std::string> load_scenario_file(const std::filesystem::path& path);

// The built-in scenario: two monitors side by side and a few applications,
// described in src/platform/sim/README.md.
const nlohmann::json& default_scenario_json();
Scenario default_scenario();

// The setting that names a scenario file instead of the built-in one.
inline constexpr std::string_view scenario_setting = "OLVY_SCENARIO";

// The file named by OLVY_SCENARIO when it is set and not empty, else the
// built-in scenario; a sentence when the named file cannot be used.
std::expected<Scenario, std::string> load_scenario_from_environment();

}  // namespace olvy_os::platform
