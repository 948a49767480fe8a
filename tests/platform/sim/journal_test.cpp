/*
 * Checks how the journal numbers its entries and delivers them to subscribers. Recording stamps an
 * entry with the next number, stores it and passes it to those subscribed at that moment. The
 * later tests cover callbacks that call back into the journal, and an unsubscribe that races with
 * a delivery on another thread.
 */
#include "platform/sim/journal.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace olvy_os::platform {
namespace {

TEST(Journal, NumbersEntriesAndPutsTheNumberFirst) {
  Journal journal;
  journal.record({{"kind", "open"}, {"target", "/tmp"}});
  // The caller's own "seq" of 99 is overruled: the entry gets the number 2, placed first.
  journal.record({{"seq", 99}, {"kind", "activate"}, {"pid", 4}});
  auto entries = journal.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].dump(), R"({"seq":1,"kind":"open","target":"/tmp"})");
  EXPECT_EQ(entries[1].dump(), R"({"seq":2,"kind":"activate","pid":4})");
  EXPECT_EQ(journal.entries_of_kind("activate").size(), 1u);
}

TEST(Journal, KeepsNumberingAfterClearing) {
  Journal journal;
  journal.record({{"kind", "a"}});
  journal.clear();
  EXPECT_TRUE(journal.entries().empty());
  journal.record({{"kind", "b"}});
  // Clearing drops the entries but not the counter, so a number is not handed out twice.
  EXPECT_EQ(journal.entries()[0]["seq"], 2);
}

TEST(Journal, DeliversEntriesToSubscribersUntilTheyLeave) {
  Journal journal;
  std::vector<std::string> first;
  std::vector<std::string> second;
  auto first_id = journal.subscribe([&](const Journal::Entry& e) { first.push_back(e["kind"]); });
  journal.subscribe([&](const Journal::Entry& e) { second.push_back(e["kind"]); });
  journal.record({{"kind", "a"}});
  journal.unsubscribe(first_id);
  journal.record({{"kind", "b"}});
  EXPECT_EQ(first, std::vector<std::string>{"a"});
  EXPECT_EQ(second, (std::vector<std::string>{"a", "b"}));
}

TEST(Journal, LetsASubscriberReadRecordAndLeaveFromInsideADelivery) {
  Journal journal;
  std::vector<std::size_t> sizes_seen;
  std::uint64_t id = 0;
  // `id` is captured by reference because subscribe returns it only after the callback has been
  // made. The click is seen with 1 entry stored and the echo it records with 2; the callback then
  // leaves, so "later" is stored as a third entry but not delivered. A lock held during delivery
  // must not block these calls.
  id = journal.subscribe([&](const Journal::Entry& e) {
    sizes_seen.push_back(journal.entries().size());
    if (e["kind"] == "click") journal.record({{"kind", "echo"}});
    if (e["kind"] == "echo") journal.unsubscribe(id);
  });
  journal.record({{"kind", "click"}});
  journal.record({{"kind", "later"}});
  EXPECT_EQ(sizes_seen, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(journal.entries().size(), 3u);
}

TEST(Journal, ConcurrentUnsubscribeWaitsForARunningDelivery) {
  Journal journal;
  std::atomic<bool> in_delivery{false};
  std::atomic<bool> release{false};
  std::atomic<int> calls{0};
  // The two flags hold this delivery open: in_delivery tells the test that it has begun, and
  // release lets it end.
  auto id = journal.subscribe([&](const Journal::Entry&) {
    calls++;
    in_delivery = true;
    while (!release) std::this_thread::yield();
  });
  std::thread recorder([&] { journal.record({{"kind", "slow"}}); });
  while (!in_delivery) std::this_thread::yield();
  std::atomic<bool> unsubscribed{false};
  std::thread leaver([&] {
    journal.unsubscribe(id);
    unsubscribed = true;
  });
  std::this_thread::yield();
  // The callback is still running here, so unsubscribe must not have returned. A caller may
  // destroy what its callback uses as soon as it does.
  EXPECT_FALSE(unsubscribed.load());
  release = true;
  recorder.join();
  leaver.join();
  journal.record({{"kind", "after"}});
  EXPECT_EQ(calls.load(), 1);
}

}  // namespace
}  // namespace olvy_os::platform
