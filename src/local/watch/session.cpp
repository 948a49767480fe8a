/*
 * Keeps the process's single watch session behind one mutex and offers the operations the watch
 * loop and the commands use on it. A pass is merged by monitor: fingerprints decide whether a
 * picture changed, and a change gets a number and a note. Ending a session keeps its notes,
 * counters and reason for later queries, while stopping or replacing it drops them. Readers get
 * copies, so they work on the result without the lock.
 */
#include "local/watch/session.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "log/log.hpp"
#include "platform/clock.hpp"

namespace olvy_os::local::watch {
namespace {

constexpr std::string_view log_target = "olvy_os::local::watch";

// Not recursive: a function that holds it must not call another one here that locks it. The two
// atomics below are used without it.
std::mutex session_mutex;
std::optional<Session> session;  // SESSION, under session_mutex

// Numbers changed frames across every session of the process.
std::atomic<std::uint64_t> change_seq{0};

std::atomic<std::size_t> running_loops{0};

// The count must be from 1 to 63; 0 would shift by 64 bits, which is undefined.
std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

// SipHash-1-3 with both keys 0.
std::uint64_t siphash13(std::string_view data) {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t size = data.size();
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t m = 0;
    // Runs from the highest byte down, so the first byte lands in the lowest bits whatever the
    // machine's byte order.
    for (int k = 7; k >= 0; --k) m = (m << 8) | bytes[i + static_cast<std::size_t>(k)];
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The last word carries the length's low byte on top and the 0 to 7 leftover bytes below. For 11
  // bytes, one full word is mixed in above, then 3 bytes and the number 11 here.
  std::uint64_t last = static_cast<std::uint64_t>(size & 0xFF) << 56;
  for (std::size_t k = 0; i + k < size; ++k) {
    last |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
  }
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// An ended session is still held, so being present is not enough to count as active.
bool is_active(const std::optional<Session>& held) {
  return held && !held->ended_reason;
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const WatchNote& note) {
  out = nlohmann::ordered_json::object();
  out["at_ms"] = note.at_ms;
  out["monitor"] = note.monitor;
  if (note.app) out["app"] = *note.app;
}

void to_json(nlohmann::ordered_json& out, const WatchingEvent& event) {
  out = nlohmann::ordered_json::object();
  out["active"] = event.active;
  if (event.actor) out["actor"] = *event.actor;
}

void to_json(nlohmann::ordered_json& out, const WatchStatus& status) {
  out = nlohmann::ordered_json::object();
  out["active"] = status.active;
  out["interval_ms"] = status.interval_ms;
  if (status.monitor) out["monitor"] = *status.monitor;
  if (status.actor) out["actor"] = *status.actor;
  if (status.started_at_ms) out["started_at_ms"] = *status.started_at_ms;
  out["frames_captured"] = status.frames_captured;
  out["changes_seen"] = status.changes_seen;
  if (status.last_frame_at_ms) out["last_frame_at_ms"] = *status.last_frame_at_ms;
  if (status.last_change_at_ms) out["last_change_at_ms"] = *status.last_change_at_ms;
  if (status.ended_reason) out["ended_reason"] = *status.ended_reason;
  if (status.last_note) to_json(out["last_note"], *status.last_note);
  out["notes_kept"] = status.notes_kept;
}

std::uint64_t now_ms(platform::Clock& clock) {
  auto since = clock.system_now().time_since_epoch();
  // A negative count cast to unsigned would become an enormous time.
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Leaves out label, size and time, so the same picture captured later gives the same value. The
// closing 0xFF keeps an empty image text apart from a frame with neither image nor refusal, which
// hashes a single 0x00.
std::uint64_t fingerprint(const CachedFrame& frame) {
  std::string bytes;
  if (frame.png_base64) {
    bytes = *frame.png_base64 + '\xFF';
  } else if (frame.refused) {
    bytes = *frame.refused + '\xFF';
  } else {
    bytes.push_back('\0');
  }
  return siphash13(bytes);
}

// Monitors missing from the fresh pass keep their old frame. With monitor 1 unchanged and monitor
// 2 different, 1 just gets the new capture time and keeps its change number, while 2 is replaced
// and takes the next number.
bool merge_tick(std::vector<CachedFrame>& frames, std::vector<CachedFrame> fresh) {
  bool changed = false;
  for (auto& frame : fresh) {
    auto held = std::find_if(frames.begin(), frames.end(),
                             [&](const CachedFrame& f) { return f.monitor == frame.monitor; });
    if (held == frames.end()) {
      // fetch_add returns the old value, so the first number given out is 1 and 0 stays free for
      // frames not yet merged.
      frame.change_seq = change_seq.fetch_add(1) + 1;
      frames.push_back(std::move(frame));
      changed = true;
    } else if (held->fingerprint != frame.fingerprint) {
      frame.change_seq = change_seq.fetch_add(1) + 1;
      *held = std::move(frame);
      changed = true;
    } else {
      held->captured_at_ms = frame.captured_at_ms;
    }
  }
  return changed;
}

void record_note(std::vector<WatchNote>& notes, WatchNote note) {
  // Changes at 100 and 900 with the same app and monitor leave one note, dated 900; a different
  // app in between would leave three.
  if (!notes.empty() && notes.back().app == note.app && notes.back().monitor == note.monitor) {
    notes.back().at_ms = note.at_ms;
    return;
  }
  if (notes.size() >= max_notes) notes.erase(notes.begin());
  notes.push_back(std::move(note));
}

// Takes no lock itself: whoever passes the shared session must hold session_mutex during the call.
WatchStatus status_locked(const std::optional<Session>& held) {
  WatchStatus status;
  if (!held) return status;
  status.active = !held->ended_reason;
  status.interval_ms = held->interval_ms;
  status.monitor = held->monitor;
  status.actor = held->actor;
  status.started_at_ms = held->started_at_ms;
  status.frames_captured = held->frames_captured;
  status.changes_seen = held->changes_seen;
  status.last_frame_at_ms = held->last_frame_at_ms;
  status.last_change_at_ms = held->last_change_at_ms;
  status.ended_reason = held->ended_reason;
  if (!held->notes.empty()) status.last_note = held->notes.back();
  status.notes_kept = held->notes.size();
  return status;
}

void replace_session(Session fresh) {
  std::lock_guard lock(session_mutex);
  // The old loop holds its own share of the flag, so it can still read it after the session is
  // overwritten.
  if (session && session->stop_flag) session->stop_flag->exchange(true);
  session = std::move(fresh);
}

WatchStatus current_status() {
  std::lock_guard lock(session_mutex);
  return status_locked(session);
}

std::optional<std::uint64_t> session_started_at() {
  std::lock_guard lock(session_mutex);
  if (!is_active(session)) return std::nullopt;
  return session->started_at_ms;
}

bool merge_pass(const std::shared_ptr<std::atomic<bool>>& stop_flag, std::vector<CachedFrame> fresh,
                std::optional<std::string> app, platform::Clock& clock) {
  std::lock_guard lock(session_mutex);
  // The flag is tested under the same lock that replace_session holds when setting it. A loop
  // whose capture outlasted its session therefore cannot merge into the one that took its place.
  if (!is_active(session) || stop_flag->load()) return false;
  // This and the image test must read the frames before they are moved into the merge. The 0 for
  // an empty pass never reaches a note, as an empty pass changes nothing.
  const std::size_t monitor = fresh.empty() ? 0 : fresh.front().monitor;
  const bool any_image = std::any_of(fresh.begin(), fresh.end(),
                                     [](const CachedFrame& f) { return f.png_base64.has_value(); });
  const bool changed = merge_tick(session->frames, std::move(fresh));
  const std::uint64_t t = now_ms(clock);
  if (any_image) {
    // Counts passes, not pictures: three displays captured together add one, and a pass with
    // refusals alone adds none. A change in a refusal still counts as a change below.
    ++session->frames_captured;
    session->last_frame_at_ms = t;
  }
  if (changed) {
    ++session->changes_seen;
    session->last_change_at_ms = t;
    record_note(session->notes, WatchNote{std::move(app), t, monitor});
  }
  return true;
}

void end_session(std::string_view reason) {
  bool first_reason = false;
  {
    std::lock_guard lock(session_mutex);
    if (!session) return;
    if (session->stop_flag) session->stop_flag->exchange(true);
    if (!session->ended_reason) {
      session->ended_reason = std::string(reason);
      first_reason = true;
    }
    // Releases the pictures, which are the bulk of the session, while the rest stays readable.
    session->frames.clear();
  }
  // Logged after the lock is released, and just for the call that set the reason.
  if (first_reason) log::info(log_target, fmt::format("[machine] watch stopped — {}", reason));
}

WatchStatus stop_session(std::optional<std::string>& actor) {
  {
    std::lock_guard lock(session_mutex);
    actor = session ? session->actor : std::nullopt;
  }
  // Called without the lock, which it takes itself. If the loop had already ended the session, its
  // earlier reason is kept and is what the returned status shows.
  end_session("the watch was stopped");
  WatchStatus status;
  {
    std::lock_guard lock(session_mutex);
    status = status_locked(session);
    session.reset();
  }
  status.active = false;
  return status;
}

std::vector<WatchNote> session_notes() {
  std::lock_guard lock(session_mutex);
  return session ? session->notes : std::vector<WatchNote>{};
}

std::optional<std::vector<CachedFrame>> latest_frames() {
  std::lock_guard lock(session_mutex);
  if (!is_active(session) || session->frames.empty()) return std::nullopt;
  return session->frames;
}

std::optional<std::vector<CachedFrame>> fresh_frames(std::uint64_t max_age_ms,
                                                     platform::Clock& clock) {
  const std::uint64_t now = now_ms(clock);
  std::lock_guard lock(session_mutex);
  if (!is_active(session) || session->frames.empty()) return std::nullopt;
  // The newest frame decides for the whole set. With a limit of 2000, captures at 5000 and 7000
  // and a clock at 8500, the age is 1500 and both frames are returned. Unchanged pictures have
  // their time moved on by each pass, so a still screen remains fresh.
  std::uint64_t newest = 0;
  for (const auto& frame : session->frames) newest = std::max(newest, frame.captured_at_ms);
  // A pass can merge between reading the clock and taking the lock, which makes the newest frame
  // later than now; its age is then 0.
  const std::uint64_t age = now > newest ? now - newest : 0;
  if (age > max_age_ms) return std::nullopt;
  std::vector<CachedFrame> out;
  for (const auto& frame : session->frames) {
    if (frame.png_base64) out.push_back(frame);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::size_t loops_running() {
  return running_loops.load();
}
void loop_started() {
  running_loops.fetch_add(1);
}
void loop_ended() {
  running_loops.fetch_sub(1);
}

}  // namespace olvy_os::local::watch
