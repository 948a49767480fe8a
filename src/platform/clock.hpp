#pragma once

#include <chrono>
#include <mutex>

namespace olvy_os::platform {

// Where modules with timers read the time, so tests can run them in
// milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;

  // Wall-clock time. Any thread.
  virtual std::chrono::system_clock::time_point system_now() = 0;
  // Monotonic time for intervals and deadlines. Any thread.
  virtual std::chrono::steady_clock::time_point steady_now() = 0;
  // Returns once `duration` has passed on this clock. Any thread.
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point system_now() override;
  std::chrono::steady_clock::time_point steady_now() override;
  void sleep_for(std::chrono::nanoseconds duration) override;
};

// The process's one real clock.
Clock& system_clock();

// A clock that moves only when told: `sleep_for` advances both times by the
// duration and returns at once. Thread-safe.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(
      std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{
          std::chrono::seconds{1'700'000'000}});

  std::chrono::system_clock::time_point system_now() override;
  std::chrono::steady_clock::time_point steady_now() override;
  void sleep_for(std::chrono::nanoseconds duration) override;

  void advance(std::chrono::nanoseconds duration);
  // The total of every `sleep_for` so far.
  std::chrono::nanoseconds slept() const;

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point system_;
  std::chrono::steady_clock::time_point steady_;
  std::chrono::nanoseconds slept_{0};
};

}  // namespace olvy_os::platform
