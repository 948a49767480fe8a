#include "local/browser_chromium/channels.hpp"

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/runtime.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

using namespace std::chrono_literals;

struct Drained {
  std::vector<std::string> messages;
  bool always_on_strand = true;
};

// Drains `outbox` on `strand` until it ends, noting whether every wake-up
// resumed the writer on its own strand.
std::future<Drained> drain(asio::strand<asio::io_context::executor_type> strand,
                           std::shared_ptr<Outbox> outbox) {
  auto task = [](std::shared_ptr<Outbox> outbox,
                 asio::strand<asio::io_context::executor_type> strand) -> asio::awaitable<Drained> {
    Drained drained;
    while (auto message = co_await outbox->next()) {
      drained.always_on_strand = drained.always_on_strand && strand.running_in_this_thread();
      drained.messages.push_back(std::move(*message));
    }
    co_return drained;
  };
  return asio::co_spawn(strand, task(std::move(outbox), strand), asio::use_future);
}

// Messages pushed while the writer is parked, from a runtime thread and from
// one outside the runtime, wake it in order on its strand; after the last
// sender goes, what is queued is still written.
TEST(RelayOutbox, AParkedWriterWakesOnItsStrandForEveryMessageInOrder) {
  runtime::Runtime runtime(2, 1);
  auto strand = asio::make_strand(runtime.io());
  auto outbox = std::make_shared<Outbox>();
  auto sender = std::make_shared<OutboxSender>(outbox);
  auto drained = drain(strand, outbox);
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    const std::string message = "m" + std::to_string(i);
    expected.push_back(message);
    if (i % 2 == 0) {
      EXPECT_TRUE(sender->send(message));
    } else {
      std::promise<bool> sent;
      asio::post(runtime.io(), [&] { sent.set_value(sender->send(message)); });
      EXPECT_TRUE(sent.get_future().get());
    }
    if (i % 50 == 0) std::this_thread::sleep_for(1ms);  // let the writer park again
  }
  sender.reset();
  ASSERT_EQ(drained.wait_for(10s), std::future_status::ready);
  const Drained result = drained.get();
  EXPECT_EQ(result.messages, expected);
  EXPECT_TRUE(result.always_on_strand);
}

// Stopping wakes a parked writer with nothing, drops what is queued, and
// refuses later messages.
TEST(RelayOutbox, StoppingEndsTheWriterAndRefusesLaterMessages) {
  runtime::Runtime runtime(2, 1);
  auto outbox = std::make_shared<Outbox>();
  OutboxSender sender(outbox);
  auto drained = drain(asio::make_strand(runtime.io()), outbox);
  std::this_thread::sleep_for(5ms);  // parked, most likely; either way it must end
  outbox->stop();
  ASSERT_EQ(drained.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(drained.get().messages.empty());
  EXPECT_FALSE(sender.send("late"));
}

struct SlotCase {
  const char* name;
  std::function<void(ReplySlot&)> settle;  // run on another thread
  std::chrono::milliseconds wait;
  bool after_the_wait;  // settle only once the wait has ended
  ReplySlot::Outcome outcome;
  nlohmann::json message;
};

// The first of a reply, a close and the deadline settles the slot, whichever
// thread it comes from; a reply after the deadline changes nothing.
TEST(RelayReplySlot, TheFirstOfReplyCloseAndDeadlineSettlesIt) {
  const std::vector<SlotCase> cases{
      {"reply",
       [](ReplySlot& slot) {
         slot.fulfil({{"id", 1}, {"ok", true}});
       },
       10s,
       false,
       ReplySlot::Outcome::answered,
       {{"id", 1}, {"ok", true}}},
      {"close then reply",
       [](ReplySlot& slot) {
         slot.close();
         slot.fulfil({{"id", 1}});
       },
       10s, false, ReplySlot::Outcome::closed, nullptr},
      {"deadline then reply",
       [](ReplySlot& slot) {
         slot.fulfil({{"id", 1}});
       },
       1ms, true, ReplySlot::Outcome::timed_out, nullptr},
  };
  runtime::Runtime runtime(2, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto slot = std::make_shared<ReplySlot>(runtime.io().get_executor());
    auto waited = asio::co_spawn(runtime.io(), slot->wait_for(c.wait), asio::use_future);
    if (c.after_the_wait) {
      ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
    }
    std::thread other([&] { c.settle(*slot); });
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waited.get(), c.outcome);
    other.join();
    EXPECT_EQ(slot->message(), c.message);
  }
}

// A slot settled before anyone waits answers the wait at once.
TEST(RelayReplySlot, ASlotSettledBeforeTheWaitAnswersAtOnce) {
  runtime::Runtime runtime(2, 1);
  auto slot = std::make_shared<ReplySlot>(runtime.io().get_executor());
  slot->fulfil({{"result", "done"}});
  auto waited = asio::co_spawn(runtime.io(), slot->wait_for(10s), asio::use_future);
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waited.get(), ReplySlot::Outcome::answered);
  EXPECT_EQ(slot->message(), (nlohmann::json{{"result", "done"}}));
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
