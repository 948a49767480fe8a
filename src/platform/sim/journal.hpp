#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace olvy_os::platform {

// What the simulated machine was asked to do: every posted input event, opened
// address, activation, accessibility action and permission prompt, in order.
//
// An entry is a JSON object: "seq" (1, 2, 3 … in recording order), "kind",
// then the kind's own fields:
//   mouse               pid, event ("left_down" …), x, y, click_state
//   scroll              pid, x, y, wheel1 (lines, positive up), wheel2 (positive left)
//   key                 pid, key_code, down, modifiers (["command", …]), text (only when non-empty)
//   open                target
//   activate            pid
//   launch              pid, path
//   ax_action           pid, action, id, role, title (null when the element has none)
//   permission_request  permission ("accessibility", "screen_recording", "microphone", "calendar")
//   osascript           script, argument (null when there is none)
class Journal {
 public:
  using Entry = nlohmann::ordered_json;
  using Subscriber = std::function<void(const Entry&)>;

  // Numbers `fields` (an object holding at least "kind"), keeps it, and hands it
  // to every subscriber on the calling thread before returning. Entries reach
  // subscribers in "seq" order even when recorded from several threads at once.
  // Any thread; a subscriber may read the journal, subscribe, unsubscribe or
  // record (the nested entry is delivered before the rest of the outer delivery).
  void record(Entry fields);

  // Copies of the entries kept so far, in order. Any thread.
  std::vector<Entry> entries() const;
  std::vector<Entry> entries_of_kind(std::string_view kind) const;

  // Forgets the kept entries; numbering goes on. Any thread.
  void clear();

  // Calls `subscriber` with every entry recorded from now on. Returns the id
  // that `unsubscribe` takes. Any thread.
  std::uint64_t subscribe(Subscriber subscriber);

  // Once this returns, the subscriber is not called again (a delivery running
  // on another thread is waited for). Any thread, also from inside a delivery.
  void unsubscribe(std::uint64_t id);

 private:
  // Held for a whole delivery, so entries leave in order; recursive so that a
  // subscriber may call back into the journal on the same thread.
  mutable std::recursive_mutex delivery_mutex_;
  mutable std::mutex entries_mutex_;
  std::vector<Entry> entries_;
  std::uint64_t next_seq_ = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Subscriber>>> subscribers_;
  std::uint64_t next_subscriber_ = 1;
};

}  // namespace olvy_os::platform
