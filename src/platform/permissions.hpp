#pragma once

namespace olvy_os::platform {

// Authorization status numbers as the system reports them for the microphone
// and for calendar events.
namespace authorization {
inline constexpr int not_determined = 0;
inline constexpr int restricted = 1;
inline constexpr int denied = 2;
inline constexpr int authorized = 3;  // for calendar events also "full access"
inline constexpr int write_only = 4;  // calendar events only
}  // namespace authorization

// The operating system's privacy permissions for this host.
class Permissions {
 public:
  virtual ~Permissions() = default;

  // Whether this process is a trusted accessibility client. Never prompts; any thread.
  virtual bool accessibility_trusted() = 0;

  // The same question, letting the system show its own prompt when the answer
  // is no; returns the answer at the moment of asking without waiting for the
  // user. Any thread.
  virtual bool request_accessibility_trust() = 0;

  // Whether this process may capture the screen. Never prompts; any thread.
  virtual bool screen_capture_allowed() = 0;

  // Asks for screen capture access (the system may prompt) and returns whether
  // it is allowed now. Any thread.
  virtual bool request_screen_capture() = 0;

  // The microphone authorization status (see `authorization`). Any thread.
  virtual int microphone_status() = 0;

  // Starts the system's microphone request and returns at once; the user's
  // answer shows only in later status readings. Any thread.
  virtual void request_microphone_access() = 0;

  // The calendar-events authorization status (see `authorization`). Any thread.
  virtual int calendar_status() = 0;

  // Starts the system's calendar-events request and returns at once. Any thread.
  virtual void request_calendar_access() = 0;
};

}  // namespace olvy_os::platform
