/*
 * Keeps a numbered list of entries and passes each new one to the subscribers. Two locks share the
 * work: the delivery lock spans a whole `record`, while the entries lock guards the data for short
 * moments. Where both are needed, the delivery lock is taken first; reversing that could deadlock.
 */
#include "platform/sim/journal.hpp"

#include <algorithm>

namespace olvy_os::platform {

void Journal::record(Entry fields) {
  std::lock_guard delivery(delivery_mutex_);
  Entry entry;
  std::vector<std::shared_ptr<Subscriber>> receivers;
  {
    std::lock_guard lock(entries_mutex_);
    entry["seq"] = next_seq_++;
    for (auto& [key, value] : fields.items()) {
      // A "seq" supplied by the caller is dropped, so the number assigned above stands.
      if (key != "seq") entry[key] = std::move(value);
    }
    entries_.push_back(entry);
    // The shared pointers keep a callback alive while it runs, even if it unsubscribes itself.
    for (const auto& [id, subscriber] : subscribers_) receivers.push_back(subscriber);
  }
  for (const auto& receiver : receivers) {
    // An earlier receiver may have unsubscribed this one, so membership is checked again before
    // each call. The entries lock is released first because it is not recursive and the callback
    // may read the journal.
    bool still_subscribed = false;
    {
      std::lock_guard lock(entries_mutex_);
      still_subscribed =
          std::ranges::any_of(subscribers_, [&](const auto& s) { return s.second == receiver; });
    }
    if (still_subscribed) (*receiver)(entry);
  }
}

std::vector<Journal::Entry> Journal::entries() const {
  std::lock_guard lock(entries_mutex_);
  return entries_;
}

std::vector<Journal::Entry> Journal::entries_of_kind(std::string_view kind) const {
  std::lock_guard lock(entries_mutex_);
  std::vector<Entry> matching;
  for (const auto& entry : entries_) {
    if (entry.value("kind", "") == kind) matching.push_back(entry);
  }
  return matching;
}

void Journal::clear() {
  std::lock_guard lock(entries_mutex_);
  entries_.clear();
}

std::uint64_t Journal::subscribe(Subscriber subscriber) {
  std::lock_guard lock(entries_mutex_);
  auto id = next_subscriber_++;
  subscribers_.emplace_back(id, std::make_shared<Subscriber>(std::move(subscriber)));
  return id;
}

void Journal::unsubscribe(std::uint64_t id) {
  // Waiting for the delivery lock means no other thread is inside a callback.
  std::lock_guard delivery(delivery_mutex_);
  std::lock_guard lock(entries_mutex_);
  std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

}  // namespace olvy_os::platform
