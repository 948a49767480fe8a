#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"
#include "local/browser_chromium/channels.hpp"
#include "local/browser_chromium/tabs.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// The loopback relay the browser extension connects to: its listener, the
// pairing check, the one live session and the state requests go through.
namespace olvy_os::local::browser_chromium {

// The browser family the extension announced in its hello.
enum class BrowserKind { chrome, edge, brave, arc, opera };

// "edge", "brave", "arc" or "opera" exactly; anything else, or nothing, is Chrome.
BrowserKind parse_browser_kind(std::optional<std::string_view> wire_name);
std::string_view display_name(BrowserKind kind);
std::string_view bundle_id(BrowserKind kind);

// What chromium_status answers.
struct RelayStatus {
  bool connected = false;
  std::string browser;
};
void to_json(nlohmann::ordered_json& out, const RelayStatus& status);

// The relay's state, reached only through relay(app), which holds its lock.
// The lock is never held across an await or an emit.
struct Relay {
  std::string code;  // empty until the relay is first ensured, then fixed
  std::vector<TabEntry> tabs;
  std::unordered_map<std::uint64_t, ReplySender> pending;
  std::optional<Sender> sender;  // present exactly while an extension is linked
  std::uint64_t session_id = 0;
  BrowserKind browser = BrowserKind::chrome;
  // Hellos with a wrong code in the last minute, and the end of the pause
  // that five of them start.
  std::deque<std::chrono::steady_clock::time_point> failed_hellos;
  std::optional<std::chrono::steady_clock::time_point> refuse_until;
};

// At most this many connections wait for their hello; one more is closed at once.
inline constexpr std::size_t arrivals_cap = 64;
// The last descriptors the process may open are left to the rest of the
// host: a connection accepted into one of them is closed at once.
inline constexpr int spare_descriptors = 32;
// A connection that has not finished its handshake and hello by then (on the
// machine's clock) is closed, so idle sockets cannot hold the relay.
inline constexpr std::chrono::seconds hello_deadline{10};

// The connections that have not yet said hello: when each was accepted, and
// what closes it. Any thread.
class Arrivals {
 public:
  // A place for a connection accepted at `now` (never 0), or 0 when
  // `arrivals_cap` connections already wait.
  std::uint64_t admit(std::chrono::steady_clock::time_point now, std::function<void()> close);
  void leave(std::uint64_t id);
  // The closes of the connections that have waited `hello_deadline` by `now`,
  // each handed out once.
  std::vector<std::function<void()>> overdue(std::chrono::steady_clock::time_point now);
  std::size_t size();

 private:
  struct Arrival {
    std::chrono::steady_clock::time_point accepted;
    std::function<void()> close;  // empty once handed out
  };
  std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::unordered_map<std::uint64_t, Arrival> waiting_;
};

// The relay of one host (one per process in the program; one per test host).
class RelayServer {
 public:
  std::mutex mutex;
  Relay state;
  std::atomic<bool> serving{false};            // the listener runs or is being started
  std::atomic<std::uint64_t> next_session{1};  // ids of good hellos
  std::atomic<std::uint64_t> next_id{1};       // ids of requests
  std::atomic<std::uint16_t> port{0};          // the port listened on, once bound
  // What the listener has done so far: connections accepted (kept or closed
  // at once), accepts that failed (out of descriptors and the like), and
  // rounds of the hello deadline check.
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> accept_failures{0};
  std::atomic<std::uint64_t> deadline_checks{0};
  // Connections still being served; shared with the session tasks, whose
  // frames may outlive the host when its runtime stops first.
  std::shared_ptr<std::atomic<std::size_t>> sessions =
      std::make_shared<std::atomic<std::size_t>>(0);
  // Shared with the session tasks for the same reason.
  std::shared_ptr<Arrivals> arrivals = std::make_shared<Arrivals>();
  // How long a request waits for its reply.
  std::atomic<std::chrono::milliseconds> request_wait{std::chrono::seconds(20)};
  // How long waiting for a page keeps probing it, and the pause between probes.
  std::atomic<std::chrono::milliseconds> load_deadline{std::chrono::seconds(20)};
  std::atomic<std::chrono::milliseconds> load_pause{std::chrono::milliseconds(400)};
};

// The relay state under its lock; the lock goes when this does.
class LockedRelay {
 public:
  explicit LockedRelay(RelayServer& server) : lock_(server.mutex), relay_(server.state) {}
  Relay* operator->() const { return &relay_; }
  Relay& operator*() const { return relay_; }

 private:
  std::unique_lock<std::mutex> lock_;
  Relay& relay_;
};

RelayServer& relay_server(const command::App& app);
LockedRelay relay(const command::App& app);

inline constexpr std::uint16_t relay_port_app = 47831;
inline constexpr std::uint16_t relay_port_dev = 47832;

// The port for an application identifier; OLVY_RELAY_PORT, when set to a
// port number, overrides it (0 picks a free port).
std::uint16_t relay_port(std::string_view app_identifier);

// Starts the listener once (a failed bind lets a later call try again) and
// answers the pairing code, or the sentence naming the port that is in use.
asio::awaitable<command::Result<std::string>> ensure_relay(const command::App& app);

// Whether an extension is linked, and the browser it last announced.
RelayStatus chromium_status(const command::App& app);

// Logs and emits "browser-extension-status".
void emit_status(const command::App& app, bool connected);

// Hello checks, apart for the tests: is `code` exactly the pairing code, and
// may a hello be taken at `now` (false while wrong codes are paused).
bool same_code(std::string_view given, std::string_view expected);
bool hello_allowed(Relay& relay, std::chrono::steady_clock::time_point now);
void note_failed_hello(Relay& relay, std::chrono::steady_clock::time_point now);

inline constexpr std::string_view bad_code_sentence =
    "That pairing code is not the one Olvy OS is showing.";

}  // namespace olvy_os::local::browser_chromium
