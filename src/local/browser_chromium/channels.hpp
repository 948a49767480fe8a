#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/asio.hpp"

// The two hand-offs between the relay's tasks: the unbounded queue a session's
// writer drains, and the one-shot slot a request waits on. Both wake their
// waiter through a timer that is touched only under the object's mutex, so a
// producer on any thread can end the wait.
namespace olvy_os::local::browser_chromium {

// A session's outgoing messages, first in first out.
class Outbox {
 public:
  explicit Outbox(asio::any_io_executor executor) : timer_(std::move(executor)) {}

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
  asio::steady_timer timer_;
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

// One reply, handed over once.
class ReplySlot {
 public:
  enum class Outcome { answered, closed, timed_out };

  explicit ReplySlot(asio::any_io_executor executor) : timer_(std::move(executor)) {}

  // The first of fulfil and close wins; later calls change nothing.
  void fulfil(nlohmann::json message);
  void close();

  // Waits at most `wait` for the slot to be fulfilled or closed; an answered
  // slot's message is then in `message()`.
  asio::awaitable<Outcome> wait_for(std::chrono::steady_clock::duration wait);
  const nlohmann::json& message() const { return message_; }

 private:
  void settle(Outcome outcome, nlohmann::json message);

  std::mutex mutex_;
  asio::steady_timer timer_;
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
