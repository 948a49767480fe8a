#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one screen-watching session of the process. Only its ending is here so
// far: the shell ends it when a window closes and when the app quits.
namespace olvy_os::local::watch {

// Makes a new session current, replacing an ended one. Safe from any thread.
void begin_session();

// Ends the current session, if there is one: sets its stop flag and, when it
// has no reason yet, keeps `reason` and logs "[machine] watch stopped —
// {reason}". A later reason never replaces the first. Sends no event. Safe
// from any thread.
void end_session(std::string_view reason);

// The current session's state, for the status answers.
struct SessionState {
  bool stop_requested = false;
  std::optional<std::string> ended_reason;
};

// Nothing when no session was ever begun.
std::optional<SessionState> current_session();

}  // namespace olvy_os::local::watch
