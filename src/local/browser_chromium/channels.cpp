/*
 * Passes messages and replies from producers on any thread to a coroutine waiting in Outbox::next
 * or ReplySlot::wait_for. Both sides test and change the state under the object's mutex; the
 * waiter parks only when there is nothing to take, and the producer moves it out under the lock
 * and resumes it after unlocking. Each object has room for one parked coroutine, so only one wait
 * may be pending on it at a time.
 */
#include "local/browser_chromium/channels.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

// Parks the calling coroutine in `parked` unless `ready()` already holds.
// `ready`, the parking and `on_park` run under `mutex`, as does every wake's
// taking of the parked coroutine, so a wake cannot slip in between the check
// and the wait.
template <typename Ready, typename OnPark>
asio::awaitable<void> park(std::mutex& mutex, Parked& parked, Ready ready, OnPark on_park) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [&mutex, &parked, ready, on_park](auto handler) mutable {
        std::lock_guard lock(mutex);
        if (ready()) {
          auto executor = asio::get_associated_executor(handler);
          // Posted rather than called in place, so the coroutine does not go on inside this
          // initiation while the mutex is still held.
          asio::post(executor, [handler = std::move(handler)]() mutable { std::move(handler)(); });
          return;
        }
        parked = Parked(std::move(handler));
        on_park();
      },
      asio::use_awaitable);
}

}  // namespace

bool Outbox::push(std::string message) {
  Parked writer;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    queue_.push_back(std::move(message));
    writer = std::move(writer_);
  }
  writer.resume();
  return true;
}

void Outbox::stop() {
  Parked writer;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    queue_.clear();
    writer = std::move(writer_);
  }
  writer.resume();
}

void Outbox::sender_gone() {
  Parked writer;
  {
    std::lock_guard lock(mutex_);
    senders_gone_ = true;
    writer = std::move(writer_);
  }
  writer.resume();
}

asio::awaitable<std::optional<std::string>> Outbox::next() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) co_return std::nullopt;
      if (!queue_.empty()) {
        std::string message = std::move(queue_.front());
        queue_.pop_front();
        co_return message;
      }
      // Tested after the queue, so messages already queued are still delivered: with "a" and "b"
      // waiting when the last sender goes, two calls return them and the third returns nothing.
      if (senders_gone_) co_return std::nullopt;
    }
    // Waking carries no message; the loop goes round and reads the state again under the lock.
    co_await park(
        mutex_, writer_, [this] { return stopped_ || senders_gone_ || !queue_.empty(); }, [] {});
  }
}

void ReplySlot::settle(Outcome outcome, nlohmann::json message) {
  Parked waiter;
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    outcome_ = outcome;
    message_ = std::move(message);
    waiter = std::move(waiter_);
    // Cancelled under the mutex because wait_for arms the same timer under it, and one timer
    // object must not be used from two threads at once.
    timer_.cancel();
  }
  waiter.resume();
}

void ReplySlot::fulfil(nlohmann::json message) {
  settle(Outcome::answered, std::move(message));
}

void ReplySlot::close() {
  settle(Outcome::closed, nullptr);
}

void ReplySlot::expire() {
  Parked waiter;
  {
    std::lock_guard lock(mutex_);
    // Settled as timed out, so a reply that comes later finds the slot taken.
    if (!outcome_) outcome_ = Outcome::timed_out;
    waiter = std::move(waiter_);
  }
  waiter.resume();
}

asio::awaitable<ReplySlot::Outcome> ReplySlot::wait_for(std::chrono::steady_clock::duration wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  co_await park(
      mutex_, waiter_, [this] { return outcome_.has_value(); },
      [this, deadline] {
        timer_.expires_at(deadline);
        timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
          // A wait that had already expired when the timer was cancelled can still arrive without
          // the aborted error. expire then keeps the outcome already set and finds no waiter to
          // resume.
          if (error != asio::error::operation_aborted) self->expire();
        });
      });
  std::lock_guard lock(mutex_);
  co_return outcome_.value_or(Outcome::closed);
}

}  // namespace olvy_os::local::browser_chromium
