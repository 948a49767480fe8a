#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace olvy_os::command {
class App;
}

// Consent cards, the native half: requests wait here, keyed by a nonce, until
// the interface answers the card or the time-out passes.
namespace olvy_os::local::jit {

enum class GrantKind { app, folder, accessibility, screen_recording, pairing };

// "app", "folder", "accessibility", "screen_recording", "pairing".
std::string_view kind_word(GrantKind kind);

// The payload of "olvy-grant-request".
struct GrantRequestEvent {
  std::string nonce;
  GrantKind kind;
  std::string subject;
  std::string bundle_id;  // the subject for an application card, else empty
  std::string display_name;
  std::string action;
  std::optional<std::string> actor;  // the key is left out when absent
};

void to_json(nlohmann::ordered_json& out, const GrantRequestEvent& event);

// `withdrawn`: the page that showed the card went away before it was answered.
enum class Answer { allowed, denied, withdrawn };

struct Pending {
  std::string subject;
  std::string display_name;
  std::optional<Answer> answer;
  GrantKind kind;
  // The nonce of the answer that is applying its grant for this request; empty
  // while no answer has taken it. A taken request is settled by that answer only.
  std::string claimed_by;
};

// Applies an allowed card's grant: (kind, subject, display name) → success or a sentence.
using ApplyStep = std::function<std::expected<void, std::string>(GrantKind, const std::string&,
                                                                 const std::string&)>;

// Sends the card's event to the interface.
using EmitRequest = std::function<void(const GrantRequestEvent&)>;

class JitRegistry {
 public:
  // Registers a request, emits its event and blocks the calling thread until
  // the card is answered or `timeout` passes. Never call it on the main thread:
  // the answer arrives there as a command.
  std::expected<void, std::string> ask(const EmitRequest& emit, GrantKind kind, std::string subject,
                                       std::string display_name, std::string action,
                                       std::chrono::milliseconds timeout,
                                       std::optional<std::string> actor);

  // The user's answer to the card `nonce`. The first answer takes the
  // request, and every other waiting one of its kind and subject, under the
  // lock; a later answer to any of them finds it taken and is told it expired,
  // so the grant applied and what the waiters are told always agree. When
  // allowed, `apply` runs (with the lock released) before the requests are
  // settled.
  std::expected<void, std::string> respond(const std::string& nonce, bool allow,
                                           const ApplyStep& apply);

  // Settles every waiting request of `kind` whose subject equals `subject`
  // (ignoring ASCII case, except folder paths, which compare exactly) and that
  // no answer has taken, and wakes every waiter.
  void resolve_subject(GrantKind kind, std::string_view subject, Answer answer);

  // Settles every waiting request that no answer has taken as withdrawn, and
  // wakes every waiter: the page that showed the cards is gone.
  void withdraw_unanswered();

  // Requests waiting for an answer now, taken ones left out (for tests and tools).
  std::map<std::string, Pending> waiting() const;

 private:
  // Under the lock: gives `answer` to the unanswered requests of this kind and
  // subject that are untaken or taken by `claimer`.
  void settle_locked(GrantKind kind, std::string_view subject, Answer answer,
                     std::string_view claimer);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Pending> pending_;
};

// The host's registry.
JitRegistry& registry(const command::App& app);

// The waits of application, folder and OS-permission cards, and of pairing
// cards: 120 s and 300 s unless changed (tests and tools shorten them).
std::chrono::milliseconds card_timeout();
std::chrono::milliseconds pairing_timeout();
void set_timeouts(std::chrono::milliseconds card, std::chrono::milliseconds pairing);

// The sentence phrase of a card: "allow Olvy to control Safari", ...
std::string request_phrase(GrantKind kind, std::string_view display_name);

}  // namespace olvy_os::local::jit
