/*
 * Exchanges two paths in a tight loop on a background thread and counts the successful exchanges,
 * whose parity tells stop whether one more is needed to restore the names.
 */
#include "support/swap_race.hpp"

#include <fcntl.h>
#include <stdio.h>

namespace olvy_os::testing {

SwapRace::SwapRace(std::filesystem::path first, std::filesystem::path second)
    : first_(std::move(first)), second_(std::move(second)) {
  thread_ = std::thread([this] {
    while (running_.load(std::memory_order_relaxed)) {
      if (::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) == 0) {
        swaps_.fetch_add(1, std::memory_order_relaxed);
      }
    }
  });
}

SwapRace::~SwapRace() {
  stop();
}

void SwapRace::stop() {
  // After the first stop the thread is no longer joinable, so the destructor's call does nothing
  // more.
  if (!thread_.joinable()) return;
  running_ = false;
  thread_.join();
  // An odd count left the names exchanged.
  if (swaps_.load() % 2 == 1) {
    ::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE);
  }
}

}  // namespace olvy_os::testing
