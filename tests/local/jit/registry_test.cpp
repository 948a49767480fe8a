/*
 * Tests a registry in which one thread asks for a permission and blocks while another answers the
 * card shown for it. Asking passes an event with a fresh nonce to an emitter; respond takes that
 * nonce, runs an apply step if the answer is an allow, and then releases the waiters. The threaded
 * tests start the asking side with std::async, wait until Cards has seen the event, and then
 * answer, withdraw or let the time run out. The registry and Cards are declared before the
 * futures, whose destructors join the threads, so both outlive the askers.
 */
#include "local/jit/registry.hpp"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace olvy_os::local::jit {
namespace {

using namespace std::chrono_literals;

// Collects emitted card events; tests answer them from another thread.
struct Cards {
  // Guards events, which the asking threads append to while the test thread reads.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<GrantRequestEvent> events;

  // The returned callback holds a pointer to this object, so Cards must outlive each ask that was
  // given it.
  EmitRequest emitter() {
    return [this](const GrantRequestEvent& e) {
      std::lock_guard lock(mutex);
      events.push_back(e);
      arrived.notify_all();
    };
  }
  // Counts events since construction, not new arrivals, so a second card is awaited with 2. The
  // predicate is tested before sleeping, so a card that came early is not missed; after 5 seconds
  // without enough cards the result is false.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, 5s, [&] { return events.size() >= count; });
  }
  // The index follows emission order, so it identifies a request only if the test waited for one
  // card before starting the next. An index past the end throws std::out_of_range.
  std::string nonce(std::size_t i) {
    std::lock_guard lock(mutex);
    return events.at(i).nonce;
  }
  // Finds a card by the exact spelling of its subject, for requests started together whose
  // emission order is not fixed. Returns an empty string if none matches.
  std::string nonce_of(std::string_view subject) {
    std::lock_guard lock(mutex);
    for (const auto& e : events) {
      if (e.subject == subject) return e.nonce;
    }
    return {};
  }
};

ApplyStep succeed() {
  return [](GrantKind, const std::string&, const std::string&) -> std::expected<void, std::string> {
    return {};
  };
}

std::string outcome(const std::expected<void, std::string>& r) {
  return r ? "ok" : r.error();
}

TEST(JitRegistryConcurrency, OneAnswerSettlesEveryRequestOfTheSameKindAndSubject) {
  JitRegistry registry;
  Cards cards;
  auto ask = [&](std::string subject) {
    // The subject is captured by copy because the outer lambda's parameter is gone once it
    // returns, possibly before the thread has started.
    return std::async(std::launch::async, [&, subject] {
      return registry.ask(cards.emitter(), GrantKind::app, subject, "Safari", "click in Safari", 5s,
                          std::nullopt);
    });
  };
  auto first = ask("com.apple.Safari");
  auto second = ask("COM.APPLE.SAFARI");  // application subjects ignore ASCII case
  // Both cards must be out before the answer, or the test would not show that one answer reaches a
  // request that is already waiting.
  ASSERT_TRUE(cards.wait_for(2));
  std::atomic<int> applied{0};
  auto answered = registry.respond(cards.nonce_of("com.apple.Safari"), true,
                                   [&](GrantKind kind, const std::string& subject,
                                       const std::string&) -> std::expected<void, std::string> {
                                     ++applied;
                                     EXPECT_EQ(kind, GrantKind::app);
                                     // The step gets the spelling of the card answered here,
                                     // though the other request used capitals.
                                     EXPECT_EQ(subject, "com.apple.Safari");
                                     return {};
                                   });
  EXPECT_EQ(outcome(answered), "ok");
  EXPECT_EQ(outcome(first.get()), "ok");
  EXPECT_EQ(outcome(second.get()), "ok");
  EXPECT_EQ(applied, 1);
  // The other card was settled along with the first, so its own nonce is already spent.
  EXPECT_EQ(outcome(registry.respond(cards.nonce_of("COM.APPLE.SAFARI"), true, succeed())),
            "That permission request has expired or was already answered.");
}

TEST(JitRegistry, CardsOfAPageThatWentAwayAreWithdrawnAtOnce) {
  JitRegistry registry;
  Cards cards;
  // With 60 seconds to wait, a prompt result can come only from the withdrawal and not from a
  // timeout.
  auto app = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::app, "com.apple.Safari", "Safari",
                        "click in Safari", 60s, std::nullopt);
  });
  auto folder = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::folder, "/data/docs", "docs", "read", 60s,
                        std::nullopt);
  });
  ASSERT_TRUE(cards.wait_for(2));
  registry.withdraw_unanswered();
  EXPECT_EQ(outcome(app.get()),
            "The card asking the user to allow Olvy to control Safari went away with the Olvy OS "
            "page before anyone answered it. Nothing was granted and this action did not run; ask "
            "again once the page is back.");
  EXPECT_TRUE(
      outcome(folder.get())
          .starts_with("The card asking the user to allow access to the folder docs went away"));
  EXPECT_TRUE(registry.waiting().empty());
  // Either request may have been emitted first, but both were withdrawn, so the nonce at index 0
  // is spent in both orders.
  EXPECT_EQ(outcome(registry.respond(cards.nonce(0), true, succeed())),
            "That permission request has expired or was already answered.");
}

TEST(JitRegistryConcurrency, FolderSubjectsCompareExactly) {
  JitRegistry registry;
  Cards cards;
  auto lower = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::folder, "/data/docs", "docs", "read", 300ms,
                        std::nullopt);
  });
  // Waiting here fixes the order: index 0 is the lower-case folder, which is the one answered
  // below.
  ASSERT_TRUE(cards.wait_for(1));
  auto upper = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::folder, "/data/Docs", "Docs", "read", 300ms,
                        std::nullopt);
  });
  ASSERT_TRUE(cards.wait_for(2));
  EXPECT_EQ(outcome(registry.respond(cards.nonce(0), true, succeed())), "ok");
  EXPECT_EQ(outcome(lower.get()), "ok");
  // The answer for /data/docs does not reach /data/Docs, whose 300 ms run out and give the timeout
  // sentence. Under the case-blind rule for applications it would have been granted too.
  EXPECT_TRUE(upper.get().error().starts_with(
      "Asked the user on screen to allow access to the folder Docs"));
}

// Holds the first answer inside its apply step while a second one arrives, to show that a request
// is claimed when an answer comes in and not when its grant is finished.
TEST(JitRegistryConcurrency, TheFirstAnswerWinsAndTheStoredGrantAgreesWithTheWaiters) {
  const std::string expired = "That permission request has expired or was already answered.";
  struct Case {
    const char* label;
    bool first_allows;
    bool second_allows;
    bool second_to_the_other_card;  // the other request of the same subject
  };
  const Case cases[] = {
      {"allow, then deny on the same card", true, false, false},
      {"allow, then allow on the same card", true, true, false},
      {"allow, then deny on the other card of that app", true, false, true},
      {"deny, then allow on the same card", false, true, false},
      {"deny, then allow on the other card of that app", false, true, true},
  };
  for (const auto& c : cases) {
    JitRegistry registry;
    Cards cards;
    auto ask = [&](std::string subject) {
      return std::async(std::launch::async, [&, subject] {
        return registry.ask(cards.emitter(), GrantKind::app, subject, "Notes", "type in Notes", 5s,
                            std::nullopt);
      });
    };
    auto first_waiter = ask("com.example.notes");
    ASSERT_TRUE(cards.wait_for(1));
    auto second_waiter = ask("com.example.NOTES");
    ASSERT_TRUE(cards.wait_for(2));
    const std::string first_card = cards.nonce(0);
    const std::string second_card = c.second_to_the_other_card ? cards.nonce(1) : first_card;

    // The first answer's grant is being written while the second answer comes in.
    std::promise<void> applying;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> grants_stored{0};
    // Reports that it has started, then blocks until released. A second call would throw, because
    // a promise can be set only once.
    auto slow_apply = [&](GrantKind, const std::string&,
                          const std::string&) -> std::expected<void, std::string> {
      applying.set_value();
      released.wait();
      ++grants_stored;
      return {};
    };
    auto count_apply = [&](GrantKind, const std::string&,
                           const std::string&) -> std::expected<void, std::string> {
      ++grants_stored;
      return {};
    };
    auto first_answer = std::async(std::launch::async, [&] {
      return registry.respond(first_card, c.first_allows, slow_apply);
    });
    // An allow is known to be in its apply step once applying is set. A denial runs no apply step,
    // so waiting on applying would hang; the test waits for respond to return instead.
    if (c.first_allows) {
      applying.get_future().wait();
    } else {
      first_answer.wait();
    }
    const auto second_answer = registry.respond(second_card, c.second_allows, count_apply);
    // The release comes after the second respond has returned, so that call must not wait for the
    // running apply step. If it did, the two would block each other for good.
    release.set_value();

    EXPECT_EQ(outcome(first_answer.get()), "ok") << c.label;
    EXPECT_EQ(outcome(second_answer), expired) << c.label;
    // Allow then allow gives 1 and not 2, because the second step does not run. Deny then allow
    // gives 0, so no grant is stored that the waiters were told was refused.
    EXPECT_EQ(grants_stored, c.first_allows ? 1 : 0) << c.label;
    // Both waiters follow the first answer, even when the losing answer was given on the second
    // waiter's own card.
    for (auto* waiter : {&first_waiter, &second_waiter}) {
      const std::string told = outcome(waiter->get());
      if (c.first_allows) {
        EXPECT_EQ(told, "ok") << c.label;
      } else {
        EXPECT_TRUE(told.starts_with(
            "The user was asked on screen to allow Olvy to control Notes and chose "
            "\"Not now\""))
            << c.label << ": " << told;
      }
    }
  }
}

TEST(JitRegistry, DeniesWithTheSentenceForTheKind) {
  // The wording depends on the kind: pairing says that it is still not paired, while the other two
  // say that the action did not run and that the card is the way to allow it.
  struct Case {
    GrantKind kind;
    std::string display;
    std::string expected;
  };
  const Case cases[] = {
      {GrantKind::app, "Safari",
       "The user was asked on screen to allow Olvy to control Safari and chose \"Not now\", so "
       "this action did not run. "
       "Respect that — don't retry unless they change their mind, and never send them to Settings: "
       "the card is the way to allow it."},
      {GrantKind::accessibility, "Accessibility",
       "The user was asked on screen to turn on macOS Accessibility for Olvy OS and chose \"Not "
       "now\", so this action did "
       "not run. Respect that — don't retry unless they change their mind, and never send them to "
       "Settings: the card is "
       "the way to allow it."},
      {GrantKind::pairing, "Chrome",
       "The user chose \"Not now\" on the Chrome pairing card, so it is still not paired. Respect "
       "that — don't retry "
       "unless they change their mind."},
  };
  for (const auto& c : cases) {
    JitRegistry registry;
    // Answering inside the emit is an answer that arrives before the waiter waits.
    auto result = registry.ask(
        [&](const GrantRequestEvent& e) {
          // This runs inside ask, so the request must already be registered, and no lock that
          // respond needs may be held during the emit. For the answerer, a denial that was
          // accepted is a success.
          EXPECT_TRUE(registry.respond(e.nonce, false, succeed()));
        },
        c.kind, "", c.display, "act", 5s, std::nullopt);
    EXPECT_EQ(outcome(result), c.expected) << kind_word(c.kind);
  }
}

TEST(JitRegistry, TimesOutWithTheSentenceForTheKindAndForgetsTheRequest) {
  JitRegistry registry;
  std::string nonce;
  // Nobody answers, so ask returns after its 30 ms; the emitter keeps the nonce for the late
  // answer tried below.
  auto result = registry.ask([&](const GrantRequestEvent& e) { nonce = e.nonce; },
                             GrantKind::screen_recording, "", "Screen Recording",
                             "watch the screen", 30ms, std::nullopt);
  EXPECT_EQ(outcome(result),
            "Asked the user on screen to turn on macOS Screen Recording for Olvy OS — still "
            "waiting on their click. "
            "Nothing was granted and this action did not run; once they allow it, try again. Don't "
            "send them to "
            "Settings: the card on their screen is the way to allow it.");
  EXPECT_TRUE(registry.waiting().empty());
  EXPECT_EQ(outcome(registry.respond(nonce, true, succeed())),
            "That permission request has expired or was already answered.");

  auto pairing = registry.ask([](const GrantRequestEvent&) {}, GrantKind::pairing, "chrome",
                              "Chrome", "pair", 10ms, std::nullopt);
  EXPECT_EQ(outcome(pairing),
            "Chrome is still not paired — the card on screen has the steps (install the extension, "
            "paste the code, "
            "press Pair). Nothing runs until it pairs.");
}

TEST(JitRegistry, AWaiterWhoseTimeRunsOutWhileAnAllowIsAppliedIsToldItWasGranted) {
  JitRegistry registry;
  Cards cards;
  std::atomic<bool> in_force = false;
  constexpr auto wait = 100ms;
  auto waiter = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::folder, "/data/Reports", "Reports",
                        "write a file there", wait, std::nullopt);
  });
  // The answer must reach the registry while the waiter still has part of its 100 ms left, so it
  // is given as soon as the card is seen.
  ASSERT_TRUE(cards.wait_for(1));
  // The waiter's time ends within `wait` of its card being seen.
  const auto past_its_time = std::chrono::steady_clock::now() + wait;
  // The grant takes longer to apply than the waiter had left.
  auto answered = registry.respond(
      cards.nonce(0), true,
      [&](GrantKind, const std::string&, const std::string&) -> std::expected<void, std::string> {
        while (std::chrono::steady_clock::now() <= past_its_time) std::this_thread::yield();
        in_force = true;
        return {};
      });
  EXPECT_EQ(outcome(answered), "ok");
  ASSERT_TRUE(in_force);
  // A timeout does not win over an answer that is already being applied: the waiter stays for the
  // step's result and reports that.
  EXPECT_EQ(outcome(waiter.get()), "ok") << "never \"nothing was granted\" with a grant in force";
  EXPECT_TRUE(registry.waiting().empty());
}

TEST(JitRegistry, AFailedApplyStepDeniesTheWaitersAndTellsTheAnswerer) {
  JitRegistry registry;
  Cards cards;
  auto waiter = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::app, "com.example.x", "X", "type in X", 5s,
                        "Juno");
  });
  ASSERT_TRUE(cards.wait_for(1));
  auto answered = registry.respond(
      cards.nonce(0), true,
      [](GrantKind, const std::string&, const std::string&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("The signing team could not be read."));
      });
  EXPECT_EQ(outcome(answered), "The signing team could not be read.");
  // The waiter's sentence begins as it does after a denial, so it does not act on a grant that
  // could not be stored.
  EXPECT_TRUE(waiter.get().error().starts_with(
      "The user was asked on screen to allow Olvy to control X and chose"));
}

TEST(JitRegistry, AnApplyStepThatThrowsStillDeniesTheWaiters) {
  JitRegistry registry;
  Cards cards;
  auto waiter = std::async(std::launch::async, [&] {
    return registry.ask(cards.emitter(), GrantKind::app, "com.example.x", "X", "type in X", 5s,
                        std::nullopt);
  });
  ASSERT_TRUE(cards.wait_for(1));
  EXPECT_THROW((void)registry.respond(cards.nonce(0), true,
                                      [](GrantKind, const std::string&,
                                         const std::string&) -> std::expected<void, std::string> {
                                        throw std::runtime_error("codesign vanished");
                                      }),
               std::runtime_error);
  // A waiter left unsettled by the exception would run out its 5 seconds and get the sentence
  // starting "Asked the user on screen", which this prefix does not match.
  EXPECT_TRUE(waiter.get().error().starts_with(
      "The user was asked on screen to allow Olvy to control X and chose"));
}

TEST(JitRegistry, UnknownNoncesAreExpired) {
  JitRegistry registry;
  // A nonce that was never issued gets the same sentence as a spent one, so the answerer has one
  // failure to handle.
  EXPECT_EQ(outcome(registry.respond("not-a-nonce", true, succeed())),
            "That permission request has expired or was already answered.");
}

TEST(GrantRequestEvent, WritesKeysInOrderAndLeavesOutAnAbsentActor) {
  // ordered_json keeps keys in the order they were added, so the dumped text checks the order as
  // well as the values.
  nlohmann::ordered_json app = GrantRequestEvent{
      "n1",  GrantKind::app, "com.apple.Safari", "com.apple.Safari", "Safari", "click in Safari",
      "Juno"};
  EXPECT_EQ(
      app.dump(),
      R"({"nonce":"n1","kind":"app","subject":"com.apple.Safari","bundle_id":"com.apple.Safari",)"
      R"("display_name":"Safari","action":"click in Safari","actor":"Juno"})");
  // Without an actor the key is left out altogether, not written as null.
  nlohmann::ordered_json folder = GrantRequestEvent{
      "n2", GrantKind::screen_recording, "", "", "Screen Recording", "watch", std::nullopt};
  EXPECT_EQ(
      folder.dump(),
      R"({"nonce":"n2","kind":"screen_recording","subject":"","bundle_id":"","display_name":"Screen Recording","action":"watch"})");
}

TEST(JitRegistry, EmitsANewVersionFourNonceForEachRequest) {
  JitRegistry registry;
  std::vector<std::string> nonces;
  // Nobody answers, so each request ends after 1 ms; what counts is the event sent before that.
  for (int i = 0; i < 2; ++i) {
    (void)registry.ask([&](const GrantRequestEvent& e) { nonces.push_back(e.nonce); },
                       GrantKind::accessibility, "", "Accessibility", "read", 1ms, std::nullopt);
  }
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  for (const auto& n : nonces) {
    EXPECT_EQ(n.size(), 36u);
    // The version digit opens the third group of a UUID: 8 digits, a hyphen, 4 digits and a hyphen
    // fill indexes 0 to 13.
    EXPECT_EQ(n[14], '4') << n;
  }
}

}  // namespace
}  // namespace olvy_os::local::jit
