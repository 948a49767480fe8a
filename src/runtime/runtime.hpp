#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/asio.hpp"

namespace olvy_os::runtime {

// The async runtime: an io_context run by a few worker threads for async
// commands (coroutines), and a separate blocking pool for long or waiting
// work, large enough that many waits for the user never starve the rest.
class Runtime {
 public:
  static constexpr std::size_t default_workers = 4;
  static constexpr std::size_t default_blocking_threads = 64;

  explicit Runtime(std::size_t workers = default_workers,
                   std::size_t blocking_threads = default_blocking_threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& io() { return io_; }
  asio::thread_pool& blocking_pool() { return blocking_; }

  // Runs `work` on the blocking pool and resumes the awaiting coroutine on
  // its own executor with the result. `work` must not throw.
  template <typename F>
  auto run_blocking(F work) -> asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(R)>(
        [this](auto handler, F work) {
          asio::post(blocking_, [handler = std::move(handler), work = std::move(work)]() mutable {
            auto executor = asio::get_associated_executor(handler);
            asio::dispatch(executor, [handler = std::move(handler), result = work()]() mutable {
              std::move(handler)(std::move(result));
            });
          });
        },
        asio::use_awaitable, std::move(work));
  }

  // Stops taking work and joins every thread. Idempotent.
  void shutdown();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  asio::thread_pool blocking_;
  std::vector<std::thread> workers_;
  bool stopped_ = false;
};

}  // namespace olvy_os::runtime
