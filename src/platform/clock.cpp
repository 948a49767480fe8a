/*
 * Provides the real clock, which passes through to the standard library, and a manual one whose
 * times are fields guarded by one mutex.
 */
#include "platform/clock.hpp"

#include <thread>

namespace olvy_os::platform {

std::chrono::system_clock::time_point SystemClock::system_now() {
  return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::steady_now() {
  return std::chrono::steady_clock::now();
}

void SystemClock::sleep_for(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

// Made on the first call, which the language keeps thread-safe, and shared by all callers.
Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : system_(start) {}

std::chrono::system_clock::time_point ManualClock::system_now() {
  std::lock_guard lock(mutex_);
  return system_;
}

std::chrono::steady_clock::time_point ManualClock::steady_now() {
  std::lock_guard lock(mutex_);
  return steady_;
}

void ManualClock::sleep_for(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  // A zero or negative sleep changes nothing, so it cannot turn time back.
  if (duration.count() <= 0) return;
  system_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
  steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
  slept_ += duration;
}

// Leaves `slept_` alone, unlike sleep_for, so slept() counts only the waits that were asked for.
void ManualClock::advance(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  system_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
  steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
}

std::chrono::nanoseconds ManualClock::slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

}  // namespace olvy_os::platform
