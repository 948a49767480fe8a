#include "local/browser_chromium/channels.hpp"

#include <boost/asio/bind_executor.hpp>

namespace olvy_os::local::browser_chromium {
namespace {

// Suspends the calling coroutine on `timer` until it is cancelled or
// `deadline` passes, unless `ready()` already holds. `ready` and the timer's
// set-up run under `mutex`, as does every cancel, so a wake cannot slip in
// between the check and the wait.
template <typename Ready>
asio::awaitable<void> wait_on(std::mutex& mutex, asio::steady_timer& timer,
                              std::chrono::steady_clock::time_point deadline, Ready ready) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [&mutex, &timer, deadline, ready](auto handler) {
        auto executor = asio::get_associated_executor(handler, timer.get_executor());
        std::lock_guard lock(mutex);
        if (ready()) {
          asio::post(executor, [handler = std::move(handler)]() mutable { std::move(handler)(); });
          return;
        }
        timer.expires_at(deadline);
        timer.async_wait(asio::bind_executor(
            executor, [handler = std::move(handler)](const boost::system::error_code&) mutable {
              std::move(handler)();
            }));
      },
      asio::use_awaitable);
}

}  // namespace

bool Outbox::push(std::string message) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  queue_.push_back(std::move(message));
  timer_.cancel();
  return true;
}

void Outbox::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  queue_.clear();
  timer_.cancel();
}

void Outbox::sender_gone() {
  std::lock_guard lock(mutex_);
  senders_gone_ = true;
  timer_.cancel();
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
      if (senders_gone_) co_return std::nullopt;
    }
    co_await wait_on(mutex_, timer_, std::chrono::steady_clock::time_point::max(),
                     [this] { return stopped_ || senders_gone_ || !queue_.empty(); });
  }
}

void ReplySlot::settle(Outcome outcome, nlohmann::json message) {
  std::lock_guard lock(mutex_);
  if (outcome_) return;
  outcome_ = outcome;
  message_ = std::move(message);
  timer_.cancel();
}

void ReplySlot::fulfil(nlohmann::json message) {
  settle(Outcome::answered, std::move(message));
}

void ReplySlot::close() {
  settle(Outcome::closed, nullptr);
}

asio::awaitable<ReplySlot::Outcome> ReplySlot::wait_for(std::chrono::steady_clock::duration wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    co_await wait_on(mutex_, timer_, deadline, [this] { return outcome_.has_value(); });
    std::lock_guard lock(mutex_);
    if (outcome_) co_return *outcome_;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Settled as timed out, so a reply that comes later finds the slot taken.
      outcome_ = Outcome::timed_out;
      co_return Outcome::timed_out;
    }
  }
}

}  // namespace olvy_os::local::browser_chromium
