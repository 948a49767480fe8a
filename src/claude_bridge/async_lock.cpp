#include "claude_bridge/async_lock.hpp"

namespace olvy_os::claude_bridge {

asio::awaitable<AsyncLock::Guard> AsyncLock::acquire() {
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [this](auto handler) {
        std::unique_lock lock(mutex_);
        if (!held_) {
          held_ = true;
          lock.unlock();
          asio::post(std::move(handler));
          return;
        }
        // std::function needs a copyable target; the handler itself moves only.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        waiters_.push_back([shared] { asio::post(std::move(*shared)); });
      },
      asio::use_awaitable);
  co_return Guard(this);
}

AsyncLock::Guard AsyncLock::try_acquire() {
  std::lock_guard lock(mutex_);
  if (held_) return Guard();
  held_ = true;
  return Guard(this);
}

void AsyncLock::release() {
  std::function<void()> next;
  {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    // The lock passes straight to the next waiter; it is never free between.
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  next();
}

}  // namespace olvy_os::claude_bridge
