/*
 * Starts the threads that run the io_context, which a work guard keeps from returning while idle,
 * and joins them on shutdown.
 */
#include "runtime/runtime.hpp"

namespace olvy_os::runtime {

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : guard_(asio::make_work_guard(io_)), blocking_(blocking_threads) {
  for (std::size_t i = 0; i < workers; ++i) {
    workers_.emplace_back([this] { io_.run(); });
  }
}

Runtime::~Runtime() {
  shutdown();
}

// Must not be called from a worker or pool thread, which cannot join itself.
void Runtime::shutdown() {
  if (stopped_) return;
  stopped_ = true;
  guard_.reset();
  // Waits for the jobs already posted to the pool before io_ is stopped.
  blocking_.join();
  io_.stop();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

}  // namespace olvy_os::runtime
