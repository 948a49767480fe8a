#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/asio.hpp"

namespace olvy_os::claude_bridge {

// A lock for coroutines: a task waiting for it is suspended, not parked on a
// thread, and resumes on its own executor once the lock has passed to it.
// Waiters are served in arrival order. The inner mutex is held only to look
// at the state, never across a wait.
class AsyncLock {
 public:
  // Held while it lives; releasing hands the lock to the next waiter.
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncLock* lock) : lock_(lock) {}
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        reset();
        lock_ = std::exchange(other.lock_, nullptr);
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { reset(); }

    bool owns() const { return lock_ != nullptr; }
    void reset() {
      if (lock_ != nullptr) std::exchange(lock_, nullptr)->release();
    }

   private:
    AsyncLock* lock_ = nullptr;
  };

  AsyncLock() = default;
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  // Resumes the caller once it holds the lock.
  asio::awaitable<Guard> acquire();

  // The lock at once when it is free; an empty guard otherwise.
  Guard try_acquire();

 private:
  void release();

  std::mutex mutex_;
  bool held_ = false;
  // Each resumes one suspended task, which then owns the lock.
  std::deque<std::function<void()>> waiters_;
};

}  // namespace olvy_os::claude_bridge
