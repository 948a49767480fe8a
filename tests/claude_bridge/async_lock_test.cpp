/*
 * Checks a lock that coroutines await, by running tasks on an asio io_context. Spawned tasks do
 * nothing until the context runs, so each test sets its scene first, then runs it and compares
 * what the tasks recorded. Each ends by taking the lock once more, which shows that no task kept
 * it.
 */
#include "claude_bridge/async_lock.hpp"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace olvy_os::claude_bridge {
namespace {

// Queues the rest of the task behind the handlers already waiting, so others get a chance to run
// in between.
asio::awaitable<void> yield_once() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

TEST(AsyncLock, AWaiterHoldsNoThreadAndTheLockPassesInArrivalOrder) {
  // One thread: a waiter that parked it would stop every other task.
  asio::io_context io;
  AsyncLock lock;
  std::vector<std::string> seen;
  auto holder = lock.try_acquire();
  ASSERT_TRUE(holder.owns());
  EXPECT_FALSE(lock.try_acquire().owns());

  for (std::string name : {"first", "second", "third"}) {
    asio::co_spawn(
        io,
        [&, name]() -> asio::awaitable<void> {
          auto guard = co_await lock.acquire();
          seen.push_back(name);
          co_await yield_once();
          seen.push_back(name + " done");
        },
        asio::detached);
  }
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        seen.push_back("free task ran");
        co_return;
      },
      asio::detached);
  // poll() runs what is ready and returns. Three tasks are now stopped at acquire(), yet the
  // fourth has run on the same thread.
  io.poll();
  EXPECT_EQ(seen, std::vector<std::string>{"free task ran"});

  holder.reset();
  io.run();
  // Each "done" directly follows its own name, although the task gave up the thread while it held
  // the lock.
  EXPECT_EQ(seen, (std::vector<std::string>{"free task ran", "first", "first done", "second",
                                            "second done", "third", "third done"}));
  EXPECT_TRUE(lock.try_acquire().owns());
}

TEST(AsyncLock, KeepsOneHolderAtATimeAcrossThreads) {
  asio::io_context io;
  AsyncLock lock;
  int inside = 0;  // guarded by the lock alone
  int most_inside = 0;
  int entries = 0;
  constexpr int tasks = 64;
  for (int i = 0; i < tasks; ++i) {
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          auto guard = co_await lock.acquire();
          ++inside;
          most_inside = std::max(most_inside, inside);
          // Suspended while holding it: another thread may resume anyone else.
          co_await yield_once();
          ++entries;
          --inside;
        },
        asio::detached);
  }
  // Four threads share one context, so a task may go on, and release the lock, on another thread
  // than the one it started on.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { io.run(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(entries, tasks);
  EXPECT_EQ(most_inside, 1);
  EXPECT_TRUE(lock.try_acquire().owns());
}

TEST(AsyncLock, AGuardReleasesWhenItsTaskEndsOnAnyPath) {
  asio::io_context io;
  AsyncLock lock;
  std::atomic<bool> second_entered{false};
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await lock.acquire();
        // The exception unwinds the coroutine, which destroys `guard`. Without that release the
        // second task would wait and the flag stay false.
        throw std::runtime_error("failed while holding the lock");
      },
      [](std::exception_ptr) {});
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await lock.acquire();
        second_entered = true;
      },
      asio::detached);
  io.run();
  EXPECT_TRUE(second_entered);
  EXPECT_TRUE(lock.try_acquire().owns());
}

}  // namespace
}  // namespace olvy_os::claude_bridge
