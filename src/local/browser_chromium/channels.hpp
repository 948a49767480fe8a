#pragma once

#include <chrono>
#include <concepts>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/asio.hpp"

// The two hand-offs between the relay's tasks: the unbounded queue a session's
// writer drains, and the one-shot slot a request waits on. A waiter parks its
// coroutine in the object under the object's mutex; the producer, on any
// thread, takes it out and resumes it after unlocking. On a runtime thread the
// resumption is deferred to that thread's own queue, so a request and the
// writer it wakes (and a reply and the request it answers) go on one after the
// other without waking a second thread.
namespace olvy_os::local::browser_chromium {

// A parked coroutine's completion, resumed at most once on its own executor.
class Parked {
 public:
  Parked() = default;
  template <typename Handler>
  requires(!std::same_as<Handler, Parked>) explicit Parked(Handler handler)
      : held_(std::make_unique<Held<Handler>>(std::move(handler))) {}

  explicit operator bool() const { return held_ != nullptr; }
  // Resumes the coroutine unless nothing is parked; never under a lock the
  // coroutine takes, as it may run before this returns when not on a runtime
  // thread.
  void resume() {
    if (auto held = std::move(held_)) held->resume();
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void resume() = 0;
  };
  template <typename Handler>
  struct Held final : Base {
    explicit Held(Handler handler) : handler(std::move(handler)) {}
    void resume() override {
      auto executor = asio::get_associated_executor(handler);
      asio::defer(executor, std::move(handler));
    }
    Handler handler;
  };
  std::unique_ptr<Base> held_;
};

// A session's outgoing messages, first in first out.
class Outbox {
 public:
  Outbox() = default;

  // False once the writer has stopped.
  bool push(std::string message);
  // The writer stopped, or its session ended: later pushes fail.
  void stop();
  // The next message, waiting for one; nothing once stopped, or once every
  // sending handle is gone and the queue is empty.
  asio::awaitable<std::optional<std::string>> next();

 private:
  friend class OutboxSender;
  void sender_gone();

  std::mutex mutex_;
  Parked writer_;
  std::deque<std::string> queue_;
  bool stopped_ = false;
  bool senders_gone_ = false;
};

// The sending handle of an outbox. When the last copy of the shared handle is
// released, the writer drains what is queued and stops.
class OutboxSender {
 public:
  explicit OutboxSender(std::shared_ptr<Outbox> outbox) : outbox_(std::move(outbox)) {}
  ~OutboxSender() { outbox_->sender_gone(); }
  OutboxSender(const OutboxSender&) = delete;
  OutboxSender& operator=(const OutboxSender&) = delete;

  bool send(std::string message) { return outbox_->push(std::move(message)); }

 private:
  std::shared_ptr<Outbox> outbox_;
};

using Sender = std::shared_ptr<OutboxSender>;

// One reply, handed over once. Owned by a shared pointer: the wait's timer
// keeps the slot alive until it has run.
class ReplySlot : public std::enable_shared_from_this<ReplySlot> {
 public:
  enum class Outcome { answered, closed, timed_out };

  explicit ReplySlot(asio::any_io_executor executor) : timer_(std::move(executor)) {}

  // The first of fulfil and close wins; later calls change nothing.
  void fulfil(nlohmann::json message);
  void close();

  // Waits at most `wait` for the slot to be fulfilled or closed; an answered
  // slot's message is then in `message()`. One wait at a time.
  asio::awaitable<Outcome> wait_for(std::chrono::steady_clock::duration wait);
  const nlohmann::json& message() const { return message_; }

 private:
  void settle(Outcome outcome, nlohmann::json message);
  // The wait's deadline passed.
  void expire();

  std::mutex mutex_;
  asio::steady_timer timer_;  // the deadline of the wait
  Parked waiter_;
  std::optional<Outcome> outcome_;
  nlohmann::json message_;
};

// The sending side of a reply slot, kept in the relay's pending map. Dropped
// without a reply (the session ended and the map was cleared), it closes the
// slot so the waiting request fails at once.
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept {
    if (this != &other) {
      if (slot_) slot_->close();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  ~ReplySender() {
    if (slot_) slot_->close();
  }

  void send(nlohmann::json message) {
    if (!slot_) return;
    slot_->fulfil(std::move(message));
    slot_.reset();
  }

 private:
  std::shared_ptr<ReplySlot> slot_;
};

}  // namespace olvy_os::local::browser_chromium
