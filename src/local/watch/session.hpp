#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/watch/frames.hpp"

namespace olvy_os::platform {
class Clock;
}

// The one screen-watching session of the process: its frames, notes and
// counters behind one mutex that is never held across a capture, a
// permission check, a sleep or an emission.
namespace olvy_os::local::watch {

inline constexpr std::size_t max_notes = 400;

// Which application was in front, on which monitor, when the picture changed.
struct WatchNote {
  std::optional<std::string> app;
  std::uint64_t at_ms = 0;
  std::size_t monitor = 0;
  friend bool operator==(const WatchNote&, const WatchNote&) = default;
};

// at_ms, monitor, app (when present).
void to_json(nlohmann::ordered_json& out, const WatchNote& note);

// The payload of "olvy-watching".
struct WatchingEvent {
  bool active = false;
  std::optional<std::string> actor;  // the key is left out when absent
};

void to_json(nlohmann::ordered_json& out, const WatchingEvent& event);

struct WatchStatus {
  bool active = false;
  std::uint64_t interval_ms = 0;
  std::optional<std::string> monitor;
  std::optional<std::string> actor;
  std::optional<std::uint64_t> started_at_ms;
  std::uint64_t frames_captured = 0;
  std::uint64_t changes_seen = 0;
  std::optional<std::uint64_t> last_frame_at_ms;
  std::optional<std::uint64_t> last_change_at_ms;
  std::optional<std::string> ended_reason;
  std::optional<WatchNote> last_note;
  std::size_t notes_kept = 0;
};

// The keys in the order above; optional ones left out when absent.
void to_json(nlohmann::ordered_json& out, const WatchStatus& status);

// One watch.
struct Session {
  std::optional<std::uint64_t> last_frame_at_ms;
  std::optional<std::uint64_t> last_change_at_ms;
  std::vector<CachedFrame> frames;  // in the order the monitors were first seen
  std::vector<WatchNote> notes;     // oldest first
  std::optional<std::string> monitor;
  std::optional<std::string> actor;
  std::optional<std::string> ended_reason;  // absent while active
  std::shared_ptr<std::atomic<bool>> stop_flag;
  std::uint64_t interval_ms = 0;
  std::uint64_t started_at_ms = 0;
  std::uint64_t frames_captured = 0;
  std::uint64_t changes_seen = 0;
};

// Milliseconds since the Unix epoch on `clock`'s wall time; 0 before it.
std::uint64_t now_ms(platform::Clock& clock);

// SipHash-1-3 (keys 0, 0) over the image text and 0xFF, else the refusal
// and 0xFF, else the single byte 0x00.
std::uint64_t fingerprint(const CachedFrame& frame);

// Merges one pass's frames by monitor; true when a picture is new or changed.
// A changed frame takes the next process-wide change number.
bool merge_tick(std::vector<CachedFrame>& frames, std::vector<CachedFrame> fresh);

// A note for the same app and monitor as the newest only moves its time;
// otherwise it is appended, the oldest dropped beyond `max_notes`.
void record_note(std::vector<WatchNote>& notes, WatchNote note);

// The status of `session`, or the status without one.
WatchStatus status_locked(const std::optional<Session>& session);

// Replaces any session (its loop told to stop, silently) by a new active one.
void replace_session(Session session);

// The current session's status.
WatchStatus current_status();

// The start time while the session is active.
std::optional<std::uint64_t> session_started_at();

// Merges a pass into the session when it is active and `stop_flag` is its
// own and unset; false tells the loop to end silently.
bool merge_pass(const std::shared_ptr<std::atomic<bool>>& stop_flag, std::vector<CachedFrame> fresh,
                std::optional<std::string> app, platform::Clock& clock);

// Ends the session, if there is one: sets its stop flag, keeps the first
// reason (logging "[machine] watch stopped — {reason}" then) and empties its
// frames; notes, counters and times stay. Sends no event. Any thread.
void end_session(std::string_view reason);

// Ends the session with "the watch was stopped", drops it and answers its
// final status with active false (the status without a session when none).
// The actor it had, for the event, goes to `actor`.
WatchStatus stop_session(std::optional<std::string>& actor);

// The notes of the session, also of an ended one.
std::vector<WatchNote> session_notes();

// Every frame while the session is active and has any.
std::optional<std::vector<CachedFrame>> latest_frames();

// Watch loops still running in the process (they end after their session).
std::size_t loops_running();
void loop_started();
void loop_ended();

}  // namespace olvy_os::local::watch
