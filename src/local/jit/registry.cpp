/*
 * Lets a thread block until a consent card is answered. ask files a request under a fresh nonce,
 * emits the card and sleeps on the condition variable; respond finds the request by that nonce,
 * claims it along with the waiting ones like it, runs the grant without the lock, then settles
 * them and wakes the sleepers. Each ask removes its own entry and turns the answer into a result
 * or a sentence. The mutex guards the pending map, where a request goes from waiting to answered,
 * with a claimed stage between when it is allowed.
 */
#include "local/jit/registry.hpp"

#include <atomic>

#include <fmt/format.h>

#include "command/app.hpp"
#include "ids/uuid.hpp"
#include "text/ascii.hpp"

namespace olvy_os::local::jit {
namespace {

// Atomic because set_timeouts may run while other threads read them. A change reaches later asks
// only; a running wait has its deadline fixed.
std::atomic<std::int64_t> card_timeout_ms{120'000};
std::atomic<std::int64_t> pairing_timeout_ms{300'000};

std::string denied_text(GrantKind kind, std::string_view display_name) {
  if (kind == GrantKind::pairing) {
    return fmt::format(
        "The user chose \"Not now\" on the {} pairing card, so it is still not paired. Respect "
        "that "
        "— don't retry unless they change their mind.",
        display_name);
  }
  return fmt::format(
      "The user was asked on screen to {} and chose \"Not now\", so this action did not run. "
      "Respect that — don't retry unless they change their mind, and never send them to "
      "Settings: the card is the way to allow it.",
      request_phrase(kind, display_name));
}

std::string timed_out_text(GrantKind kind, std::string_view display_name) {
  if (kind == GrantKind::pairing) {
    return fmt::format(
        "{} is still not paired — the card on screen has the steps (install the extension, paste "
        "the code, press Pair). Nothing runs until it pairs.",
        display_name);
  }
  return fmt::format(
      "Asked the user on screen to {} — still waiting on their click. Nothing was granted and this "
      "action did not run; once they allow it, try again. Don't send them to Settings: the card on "
      "their screen is the way to allow it.",
      request_phrase(kind, display_name));
}

std::string withdrawn_text(GrantKind kind, std::string_view display_name) {
  return fmt::format(
      "The card asking the user to {} went away with the Olvy OS page before anyone answered it. "
      "Nothing was granted and this action did not run; ask again once the page is back.",
      request_phrase(kind, display_name));
}

// Folder paths compare exactly: the file systems here are case-sensitive.
bool same_subject(GrantKind kind, std::string_view a, std::string_view b) {
  // Application cards for com.example.App and com.example.app share a subject; folder cards for
  // /a/B and /a/b do not.
  return kind == GrantKind::folder ? a == b : text::equals_ignoring_ascii_case(a, b);
}

}  // namespace

std::string_view kind_word(GrantKind kind) {
  switch (kind) {
    case GrantKind::app:
      return "app";
    case GrantKind::folder:
      return "folder";
    case GrantKind::accessibility:
      return "accessibility";
    case GrantKind::screen_recording:
      return "screen_recording";
    case GrantKind::pairing:
      return "pairing";
  }
  return "app";
}

void to_json(nlohmann::ordered_json& out, const GrantRequestEvent& event) {
  out = nlohmann::ordered_json{{"nonce", event.nonce},
                               {"kind", kind_word(event.kind)},
                               {"subject", event.subject},
                               {"bundle_id", event.bundle_id},
                               {"display_name", event.display_name},
                               {"action", event.action}};
  if (event.actor) out["actor"] = *event.actor;
}

// The phrases follow "asked on screen to" in the sentences above, so each starts with a bare verb.
// The two macOS kinds ignore display_name.
std::string request_phrase(GrantKind kind, std::string_view display_name) {
  switch (kind) {
    case GrantKind::app:
      return fmt::format("allow Olvy to control {}", display_name);
    case GrantKind::folder:
      return fmt::format("allow access to the folder {}", display_name);
    case GrantKind::accessibility:
      return "turn on macOS Accessibility for Olvy OS";
    case GrantKind::screen_recording:
      return "turn on macOS Screen Recording for Olvy OS";
    case GrantKind::pairing:
      return fmt::format("pair the Olvy OS extension with {}", display_name);
  }
  return {};
}

std::expected<void, std::string> JitRegistry::ask(const EmitRequest& emit, GrantKind kind,
                                                  std::string subject, std::string display_name,
                                                  std::string action,
                                                  std::chrono::milliseconds timeout,
                                                  std::optional<std::string> actor) {
  const std::string nonce = ids::new_uuid_v4();
  {
    // Registered before the event goes out: the answer may come while emit is still running, and
    // respond must find the nonce. Subject and display name are copied because the event and the
    // closing sentence need them too.
    std::lock_guard lock(mutex_);
    pending_.emplace(nonce, Pending{subject, display_name, std::nullopt, kind});
  }
  GrantRequestEvent event{nonce,           kind,
                          subject,         kind == GrantKind::app ? subject : std::string(),
                          display_name,    std::move(action),
                          std::move(actor)};
  // The time counts from the ask: whoever sees the card knows the wait ends within it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A lost event only means the request times out.
  try {
    // Called without the lock, so an emit that leads straight to respond does not deadlock.
    emit(event);
  } catch (...) {
  }

  std::optional<Answer> answer;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      auto it = pending_.find(nonce);
      if (it == pending_.end()) break;
      // Tested before any sleep, so an answer given during emit is seen even though its
      // notification has already passed.
      if (it->second.answer) {
        answer = it->second.answer;
        break;
      }
      // An allow being applied when the time runs out is waited for: the
      // waiter must not say "nothing was granted" while a grant comes into force.
      const bool applying = !it->second.claimed_by.empty();
      if (applying) {
        // Has no deadline: respond settles what it claimed even when apply throws, so this wait
        // ends with the grant. If a 120 s wait runs out while a grant needs 5 s more, the caller
        // still gets the real outcome.
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        // The lock is held again by the time a time-out is reported, so a claim or an answer may
        // have slipped in. A claim sends the loop back to the wait without a deadline, an answer
        // is taken, and otherwise the answer stays empty.
        if (auto again = pending_.find(nonce); again != pending_.end()) {
          if (!again->second.claimed_by.empty() && !again->second.answer) continue;
          answer = again->second.answer;
        }
        break;
      }
    }
    // Done on a time-out as well, so a late answer finds no entry and is told the request expired.
    pending_.erase(nonce);
  }
  // An empty answer equals none of the three values, so a time-out falls through to the last line.
  if (answer == Answer::allowed) return {};
  if (answer == Answer::denied) return std::unexpected(denied_text(kind, display_name));
  if (answer == Answer::withdrawn) return std::unexpected(withdrawn_text(kind, display_name));
  return std::unexpected(timed_out_text(kind, display_name));
}

std::expected<void, std::string> JitRegistry::respond(const std::string& nonce, bool allow,
                                                      const ApplyStep& apply) {
  GrantKind kind;
  std::string subject;
  std::string display_name;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(nonce);
    // Unknown, answered and claimed nonces are refused alike, so two quick clicks on one card run
    // apply once.
    if (it == pending_.end() || it->second.answer || !it->second.claimed_by.empty()) {
      return std::unexpected(
          std::string("That permission request has expired or was already answered."));
    }
    // Copied because they are used after the lock is released, and the entry can be erased by its
    // ask once it is answered.
    kind = it->second.kind;
    subject = it->second.subject;
    display_name = it->second.display_name;
    if (!allow) {
      // A refusal also covers the other waiting cards of this subject. Nothing has to be applied,
      // so no claim is needed.
      settle_locked(kind, subject, Answer::denied, nonce);
      changed_.notify_all();
      return {};
    }
    // Taken before the lock goes: a second answer to this card, or to another
    // card of the same subject, cannot settle them while the grant is applied.
    for (auto& [other_nonce, pending] : pending_) {
      // If nonces A and B both wait on folder /a/b, allowing A claims both for A: a click on B is
      // then refused, and settling A answers both.
      if (!pending.answer && pending.claimed_by.empty() && pending.kind == kind &&
          same_subject(kind, pending.subject, subject)) {
        pending.claimed_by = nonce;
      }
    }
  }
  // Passing the nonce as claimer leaves requests claimed by another answer alone. A matching
  // request filed while apply was running is unclaimed, so it is settled here too.
  const auto settle = [&](Answer answer) {
    {
      std::lock_guard lock(mutex_);
      settle_locked(kind, subject, answer, nonce);
    }
    changed_.notify_all();
  };
  std::expected<void, std::string> applied;
  try {
    // Runs unlocked, so other asks and answers can go on while the grant is made.
    applied = apply(kind, subject, display_name);
  } catch (...) {
    // Never leave the taken requests waiting for an answer that cannot come.
    settle(Answer::denied);
    throw;
  }
  // Comes after apply, so a waiter told "allowed" wakes with the grant already made.
  settle(applied ? Answer::allowed : Answer::denied);
  return applied;
}

void JitRegistry::resolve_subject(GrantKind kind, std::string_view subject, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    // No claimer is named, so claimed requests are skipped and keep waiting for their own answer.
    settle_locked(kind, subject, answer, {});
  }
  changed_.notify_all();
}

void JitRegistry::settle_locked(GrantKind kind, std::string_view subject, Answer answer,
                                std::string_view claimer) {
  for (auto& [nonce, pending] : pending_) {
    const bool free_or_ours = pending.claimed_by.empty() || pending.claimed_by == claimer;
    // The first answer stands: a settled request is skipped even if its waiter has not woken yet.
    if (!pending.answer && free_or_ours && pending.kind == kind &&
        same_subject(kind, pending.subject, subject)) {
      pending.answer = answer;
      pending.claimed_by.clear();
    }
  }
}

void JitRegistry::withdraw_unanswered() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [nonce, pending] : pending_) {
      // A claimed request is passed over because its grant is already being applied and respond
      // will settle it.
      if (!pending.answer && pending.claimed_by.empty()) pending.answer = Answer::withdrawn;
    }
  }
  changed_.notify_all();
}

std::map<std::string, Pending> JitRegistry::waiting() const {
  // Returns copies made under the lock; requests may be settled or erased by the time the caller
  // reads them.
  std::lock_guard lock(mutex_);
  std::map<std::string, Pending> open;
  for (const auto& [nonce, pending] : pending_) {
    if (!pending.answer && pending.claimed_by.empty()) open.emplace(nonce, pending);
  }
  return open;
}

JitRegistry& registry(const command::App& app) {
  return app.state<JitRegistry>();
}

std::chrono::milliseconds card_timeout() {
  return std::chrono::milliseconds(card_timeout_ms.load());
}
std::chrono::milliseconds pairing_timeout() {
  return std::chrono::milliseconds(pairing_timeout_ms.load());
}

void set_timeouts(std::chrono::milliseconds card, std::chrono::milliseconds pairing) {
  // Two separate stores: a reader between them can see the new card time with the old pairing
  // time.
  card_timeout_ms = card.count();
  pairing_timeout_ms = pairing.count();
}

}  // namespace olvy_os::local::jit
