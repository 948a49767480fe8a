/*
 * Runs the loopback WebSocket relay that links one browser extension at a time to the app.
 * ensure_relay settles the pairing code and binds the port; serve then accepts connections and
 * gives each its own strand and session. A session checks the peer, the origin and the hello, in
 * that order, before it takes over the shared Relay state, starts a writer for its outbox and
 * hands incoming messages to deliver. The Relay state is used under its lock, and no coroutine
 * here awaits while holding it; arrivals, counters and the serving flag sit beside it in the
 * RelayServer.
 */
#include "local/browser_chromium/relay.hpp"

#include <sys/resource.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "local/browser_chromium/hello.hpp"
#include "local/browser_chromium/pairing.hpp"
#include "local/browser_chromium/requests.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr std::string_view log_target = "olvy_os::local::browser_chromium";
// Five failed hellos within a minute make every hello refused for the next 60 seconds, even one
// with the right code.
constexpr std::size_t pause_after_failures = 5;
constexpr auto failure_window = std::chrono::minutes(1);
constexpr auto failure_pause = std::chrono::seconds(60);
constexpr auto accept_pause = std::chrono::milliseconds(50);
// An overdue connection can outlive hello_deadline by about this much.
constexpr auto deadline_check_interval = std::chrono::milliseconds(200);

struct KindRow {
  BrowserKind kind;
  std::string_view wire;
  std::string_view display;
  std::string_view bundle;
};
constexpr KindRow kinds[] = {
    {BrowserKind::chrome, "chrome", "Chrome", "com.google.Chrome"},
    {BrowserKind::edge, "edge", "Edge", "com.microsoft.edgemac"},
    {BrowserKind::brave, "brave", "Brave", "com.brave.Browser"},
    {BrowserKind::arc, "arc", "Arc", "company.thebrowser.Browser"},
    {BrowserKind::opera, "opera", "Opera", "com.operasoftware.Opera"},
};

const KindRow& row_of(BrowserKind kind) {
  for (const auto& row : kinds) {
    if (row.kind == kind) return row;
  }
  // Reached only by a value without a row; chrome stands first, the same default
  // parse_browser_kind uses.
  return kinds[0];
}

std::string port_sentence(std::uint16_t port) {
  return fmt::format(
      "Olvy OS couldn't open its browser connection — port {} on this computer is already in use, "
      "usually by another copy of Olvy OS. Quit the other copy (or whatever is holding the port) "
      "and try again.",
      port);
}

using WebSocket = websocket::stream<tcp::socket>;

// The close frame for a refused hello, written as raw bytes so the connection
// can be dropped once it is out, without waiting for the peer's own close.
std::string refusal_frame() {
  // A close payload is a two-byte status in network order, then the reason: 1008, policy
  // violation, goes out as 0x03 0xF0. There is no mask, since a server's frames must not have one.
  std::string frame;
  const std::size_t length = 2 + bad_code_sentence.size();
  frame.push_back(static_cast<char>(0x88));  // FIN, close
  frame.push_back(static_cast<char>(length));
  frame.push_back(static_cast<char>(1008 >> 8));
  frame.push_back(static_cast<char>(1008 & 0xff));
  frame.append(bad_code_sentence);
  return frame;
}
static_assert(2 + bad_code_sentence.size() < 126, "the refusal fits a one-byte frame length");

// Writes a linked session's messages one by one, because a Beast stream allows only one
// async_write at a time.
asio::awaitable<void> write_messages(std::shared_ptr<WebSocket> ws,
                                     std::shared_ptr<Outbox> outbox) {
  while (auto message = co_await outbox->next()) {
    error_code ec;
    ws->text(true);
    co_await ws->async_write(asio::buffer(*message), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;
  }
  // Also reached after a failed write, when the session's read loop may still be running.
  outbox->stop();
}

// Asks the new session's browser for its live tabs and realigns the registry.
asio::awaitable<void> start_session(const command::App& app) {
  // Built before the await: GCC miscompiles braced JSON inside a co_await.
  nlohmann::json list;
  list["op"] = "list";
  auto listed = co_await request(app, std::move(list));
  // A failed request or an answer of another shape leaves the registry as it was.
  if (!listed || !listed->is_array()) co_return;
  // Locked only now: holding it across the await would block other users of the relay until the
  // browser answered.
  auto locked = relay(app);
  reconcile(*locked, *listed);
}

// Counts a connection while its task runs.
struct Counted {
  explicit Counted(std::shared_ptr<std::atomic<std::size_t>> count) : count(std::move(count)) {
    // `this->` matters: the parameter of the same name has been moved from and is null.
    ++*this->count;
  }
  ~Counted() { --*count; }
  std::shared_ptr<std::atomic<std::size_t>> count;
};

// A connection's place among those waiting for a hello, given up when its
// hello is judged or the connection ends.
class Waiting {
 public:
  Waiting(std::shared_ptr<Arrivals> arrivals, std::uint64_t id)
      : arrivals_(std::move(arrivals)), id_(id) {}
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  ~Waiting() { leave(); }
  void leave() {
    // Zeroing the id makes a second call, such as the destructor's after an explicit leave, do
    // nothing.
    if (id_ != 0) arrivals_->leave(std::exchange(id_, 0));
  }

 private:
  std::shared_ptr<Arrivals> arrivals_;
  std::uint64_t id_;
};

// One connection, from the handshake to its end.
asio::awaitable<command::Result<void>> session(std::shared_ptr<WebSocket> ws,
                                               const command::App& app, std::uint64_t arrival) {
  auto& server = relay_server(app);
  // This and `waiting` live in the coroutine's frame, so every way out below, an exception
  // included, gives back the count and the place.
  const Counted counted(server.sessions);
  Waiting waiting(server.arrivals, arrival);
  error_code ec;
  // Awaits using this token report into `ec` instead of throwing, so it has to be read before the
  // next one overwrites it.
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  auto& socket = beast::get_lowest_layer(*ws);
  auto peer = socket.remote_endpoint(ec);
  if (ec || !peer.address().is_loopback()) {
    co_return std::unexpected(std::string("refused a peer that is not on this computer"));
  }

  // Requests and replies are small and each waits for the other.
  socket.set_option(tcp::no_delay(true), ec);

  beast::flat_buffer buffer;
  http::request<http::string_body> upgrade;
  // Read by hand rather than by the WebSocket accept, so the origin is judged first and a stranger
  // gets a plain 403.
  co_await http::async_read(socket, buffer, upgrade, token);
  if (ec) co_return std::unexpected(fmt::format("websocket handshake failed: {}", ec.message()));
  if (!from_extension(std::string_view(upgrade[http::field::origin]))) {
    http::response<http::string_body> refused{http::status::forbidden, upgrade.version()};
    refused.set(http::field::connection, "close");
    refused.prepare_payload();
    co_await http::async_write(socket, refused, token);
    co_return std::unexpected(
        std::string("websocket handshake refused: the origin is not the browser extension's"));
  }

  co_await ws->async_accept(upgrade, token);
  if (ec) co_return std::unexpected(fmt::format("websocket handshake failed: {}", ec.message()));

  beast::flat_buffer incoming;
  // A silent peer does not hold this forever: it still has its waiting place, so close_overdue
  // closes the socket and the read ends with an error.
  co_await ws->async_read(incoming, token);
  if (ec || !ws->got_text()) {
    co_return std::unexpected(std::string("extension did not say hello"));
  }
  const auto hello = read_hello(beast::buffers_to_string(incoming.data()));
  incoming.consume(incoming.size());

  const auto now = app.machine().clock.steady_now();
  bool good = false;
  std::string expected;
  {
    // Judging and counting happen under one lock, so hellos arriving together can't slip past the
    // limit. A hello refused during the pause is not counted and does not prolong it; a good one
    // forgets the earlier failures.
    auto locked = relay(app);
    expected = locked->code;
    const bool allowed = hello_allowed(*locked, now);
    good = allowed && hello && same_code(hello->code, expected);
    if (allowed && !good) note_failed_hello(*locked, now);
    if (good) locked->failed_hellos.clear();
  }
  // Without this, the deadline check would later close a connection that has already been linked.
  waiting.leave();
  if (!good) {
    // The buffer refers to the string without copying it, so it must stay valid until the write is
    // done.
    static const std::string frame = refusal_frame();
    co_await asio::async_write(beast::get_lowest_layer(*ws), asio::buffer(frame), token);
    beast::get_lowest_layer(*ws).close(ec);
    co_return std::unexpected(std::string("bad pairing code"));
  }

  // Uses the copy taken above, which keeps the file access outside the relay's lock.
  persist_paired_code(expected);
  // The id marks the relay's current owner; the end of this function compares it to see whether a
  // newer session has taken over.
  const std::uint64_t id = server.next_session.fetch_add(1);
  auto executor = co_await asio::this_coro::executor;
  auto outbox = std::make_shared<Outbox>();
  {
    std::optional<Sender> previous;
    auto locked = relay(app);
    previous = std::exchange(locked->sender, std::make_shared<OutboxSender>(outbox));
    locked->session_id = id;
    const BrowserKind kind = hello->browser;
    // A different browser starts with no tabs; after a reconnect of the same kind they stay, and
    // start_session realigns them.
    if (kind != locked->browser) locked->tabs.clear();
    locked->browser = kind;
    // `previous` is released after the lock (declared before it).
  }
  // Locks the relay itself, so it is called after the scope above has let go.
  emit_status(app, true);
  // A task of its own, because the browser's answer comes in through the read loop below; awaiting
  // it here would hold up the very reads it needs.
  asio::co_spawn(app.runtime().io(), start_session(app), asio::detached);
  // Runs on this session's strand, as the reads do: a Beast stream must not be used from two
  // threads at once.
  asio::co_spawn(executor, write_messages(ws, outbox), asio::detached);

  for (;;) {
    co_await ws->async_read(incoming, token);
    if (ec) break;
    // Binary messages and broken JSON are dropped without ending the link.
    if (ws->got_text()) {
      auto message =
          nlohmann::json::parse(beast::buffers_to_string(incoming.data()), nullptr, false, false);
      if (!message.is_discarded()) deliver(app, message);
    }
    // async_read appends to the buffer, so the next message would otherwise be parsed together
    // with this one.
    incoming.consume(incoming.size());
  }

  outbox->stop();
  // Makes a write still in flight in write_messages fail, which ends the loop there.
  beast::get_lowest_layer(*ws).close(ec);
  bool was_live = false;
  {
    std::optional<Sender> sender;
    std::unordered_map<std::uint64_t, ReplySender> pending;
    auto locked = relay(app);
    // Only the current owner clears the relay. If session 7 was replaced by session 8 and ends
    // afterwards, session_id is 8: the sender and pending requests stay, and no disconnect is
    // announced.
    if (locked->session_id == id) {
      was_live = true;
      sender = std::exchange(locked->sender, std::nullopt);
      pending = std::exchange(locked->pending, {});
    }
    // Waiting requests fail as `pending` goes, after the lock.
  }
  if (was_live) emit_status(app, false);
  co_return command::Result<void>{};
}

// Closes the connections whose hello is overdue on the machine's clock,
// looking a few times a second.
asio::awaitable<void> close_overdue(const command::App& app) {
  auto& server = relay_server(app);
  asio::steady_timer tick(co_await asio::this_coro::executor);
  for (;;) {
    error_code ec;
    tick.expires_after(deadline_check_interval);
    co_await tick.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    // overdue has released its lock by the time these run, and each one merely posts to its
    // stream's strand.
    for (auto& close : server.arrivals->overdue(app.machine().clock.steady_now())) close();
    ++server.deadline_checks;
  }
}

// Whether `fd` is one of the spare descriptors. Descriptors are handed out
// lowest first, so every one below it is taken.
bool takes_a_spare(int fd) {
  rlimit limit{};
  // No limit, or one that can't be read, counts as room enough.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  // With a limit of 256 and if spare_descriptors were 16, descriptor 239 would pass and 240 would
  // be a spare.
  return static_cast<rlim_t>(fd) + spare_descriptors >= limit.rlim_cur;
}

// Closes the stream on its own strand, if it is still there.
std::function<void()> closer(const std::shared_ptr<WebSocket>& ws) {
  // The weak pointer keeps a closer waiting in Arrivals from holding a finished stream open.
  return [executor = ws->get_executor(), weak = std::weak_ptr<WebSocket>(ws)] {
    asio::post(executor, [weak] {
      if (auto ws = weak.lock()) {
        error_code ignored;
        beast::get_lowest_layer(*ws).close(ignored);
      }
    });
  };
}

asio::awaitable<void> serve(tcp::acceptor acceptor, const command::App& app, std::string code) {
  auto& server = relay_server(app);
  // Made before any accept: a timer first built once descriptors have run out
  // brings the host down.
  asio::steady_timer pause(acceptor.get_executor());
  // session sets no timer of its own and relies on this task for the hello deadline.
  asio::co_spawn(acceptor.get_executor(), close_overdue(app), asio::detached);
  nlohmann::ordered_json pairing;
  pairing["code"] = std::move(code);
  app.emit("browser-extension-pairing", std::move(pairing));
  bool failing = false;
  for (;;) {
    error_code ec;
    // The socket is accepted onto a strand of its own, so the connection's reader, writer and
    // closer never overlap, however many threads run the context.
    auto strand = asio::make_strand(app.runtime().io());
    tcp::socket socket = co_await acceptor.async_accept(
        asio::any_io_executor(strand), asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of descriptors and the like: pause, then take up accepting again.
      ++server.accept_failures;
      // Logs the first failure of a run only; at one attempt per accept_pause, a lasting shortage
      // could otherwise write some 20 lines a second.
      if (!std::exchange(failing, true)) {
        log::warn(log_target,
                  fmt::format("[browser] extension relay paused accepting: {}", ec.message()));
      }
      pause.expires_after(accept_pause);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    failing = false;
    auto ws = std::make_shared<WebSocket>(std::move(socket));
    // Closed at once when enough connections already wait for a hello, or
    // when the host is short of descriptors.
    const std::uint64_t arrival =
        takes_a_spare(beast::get_lowest_layer(*ws).native_handle())
            ? 0
            : server.arrivals->admit(app.machine().clock.steady_now(), closer(ws));
    // Counts the connections turned away just below as well.
    ++server.accepted;
    if (arrival == 0) {
      beast::get_lowest_layer(*ws).close(ec);
      continue;
    }
    // The handler receives an exception as a value, so a session that fails is logged and
    // accepting goes on.
    asio::co_spawn(
        strand, session(std::move(ws), app, arrival),
        [](std::exception_ptr failed, command::Result<void> ended) {
          if (failed) {
            log::warn(log_target, "[browser] extension session ended: unexpected failure");
          } else if (!ended) {
            log::warn(log_target,
                      fmt::format("[browser] extension session ended: {}", ended.error()));
          }
        });
  }
}

}  // namespace

// The match is exact: "edge" gives edge, while "Edge", an unknown name or none at all gives
// chrome.
BrowserKind parse_browser_kind(std::optional<std::string_view> wire_name) {
  if (wire_name) {
    for (const auto& row : kinds) {
      if (row.wire == *wire_name) return row.kind;
    }
  }
  return BrowserKind::chrome;
}

std::string_view display_name(BrowserKind kind) {
  return row_of(kind).display;
}

std::string_view bundle_id(BrowserKind kind) {
  return row_of(kind).bundle;
}

void to_json(nlohmann::ordered_json& out, const RelayStatus& status) {
  out = nlohmann::ordered_json{{"connected", status.connected}, {"browser", status.browser}};
}

RelayServer& relay_server(const command::App& app) {
  return app.state<RelayServer>();
}

// The lock lasts as long as the returned object, so callers keep it in a narrow scope.
LockedRelay relay(const command::App& app) {
  return LockedRelay(relay_server(app));
}

std::uint16_t relay_port(std::string_view app_identifier) {
  if (const char* set = std::getenv("OLVY_RELAY_PORT")) {
    std::string_view text(set);
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a decimal number up to 65535; "80x", "70000" and "-1" are passed over
    // and the identifier decides. A 0 is accepted and lets the system pick a free port, which is
    // why ensure_relay records the bound one.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty() &&
        value <= 65535) {
      return static_cast<std::uint16_t>(value);
    }
  }
  return app_identifier == "com.vezira.dev" ? relay_port_dev : relay_port_app;
}

asio::awaitable<command::Result<std::string>> ensure_relay(const command::App& app) {
  auto& server = relay_server(app);
  std::string code;
  {
    auto locked = relay(app);
    // Filled only while empty, so later calls answer the same code, even after a failed bind.
    if (locked->code.empty()) {
      locked->code = initial_code(pairing_file_path(), app.machine().clock.system_now());
    }
    code = locked->code;
  }
  // The exchange lets a single caller go on to bind; others get the code at once and don't wait
  // for the outcome.
  if (server.serving.exchange(true)) co_return code;

  const std::uint16_t port = relay_port(app.context().identity.identifier);
  error_code ec;
  tcp::acceptor acceptor(app.runtime().io());
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  // Each step runs only if the ones before it succeeded, so `ec` still holds the first error at
  // the end.
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted app bind again while old connections on the port are still in TIME_WAIT.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    // Allows a later call to try again, for instance once the port has been freed.
    server.serving = false;
    log::error(log_target, fmt::format("[browser] could not open the extension relay on {}: {}",
                                       port, ec.message()));
    co_return std::unexpected(port_sentence(port));
  }
  const std::uint16_t bound = acceptor.local_endpoint(ec).port();
  server.port = bound;
  log::info(log_target, fmt::format("[browser] extension relay listening on 127.0.0.1:{}", bound));
  asio::co_spawn(app.runtime().io(), serve(std::move(acceptor), app, code), asio::detached);
  co_return code;
}

RelayStatus chromium_status(const command::App& app) {
  auto locked = relay(app);
  // A session sets the sender when it links and takes it back when it ends, so its presence is the
  // link status.
  return RelayStatus{locked->sender.has_value(), std::string(display_name(locked->browser))};
}

void emit_status(const command::App& app, bool connected) {
  std::string name;
  {
    // Only the name is read under the lock; the log line and the event follow once it is released.
    auto locked = relay(app);
    name = std::string(display_name(locked->browser));
  }
  log::info(log_target, fmt::format("[browser] extension {} ({})",
                                    connected ? "connected" : "disconnected", name));
  app.emit("browser-extension-status",
           nlohmann::ordered_json{{"browser", name}, {"connected", connected}});
}

std::uint64_t Arrivals::admit(std::chrono::steady_clock::time_point now,
                              std::function<void()> close) {
  const std::lock_guard lock(mutex_);
  // Checked under the same lock as the insert, so simultaneous callers can't exceed the cap
  // together. The 0 tells serve that nothing was stored.
  if (waiting_.size() >= arrivals_cap) return 0;
  const std::uint64_t id = next_++;
  waiting_.emplace(id, Arrival{now, std::move(close)});
  return id;
}

void Arrivals::leave(std::uint64_t id) {
  const std::lock_guard lock(mutex_);
  waiting_.erase(id);
}

std::vector<std::function<void()>> Arrivals::overdue(std::chrono::steady_clock::time_point now) {
  std::vector<std::function<void()>> closes;
  const std::lock_guard lock(mutex_);
  for (auto& [id, arrival] : waiting_) {
    if (arrival.close && now - arrival.accepted >= hello_deadline) {
      // Takes the function but leaves the entry: the connection counts towards arrivals_cap until
      // its session leaves, and the null keeps later checks from closing it twice.
      closes.push_back(std::exchange(arrival.close, nullptr));
    }
  }
  return closes;
}

std::size_t Arrivals::size() {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

// An empty `expected` matches nothing, not even an empty code; the equal sizes also keep the
// comparison inside both texts.
bool same_code(std::string_view given, std::string_view expected) {
  // The length of a code is no secret; its digits are compared in constant time.
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

// Needs the relay locked by the caller, as does note_failed_hello. At exactly refuse_until the
// pause is over.
bool hello_allowed(Relay& relay, std::chrono::steady_clock::time_point now) {
  if (relay.refuse_until && now < *relay.refuse_until) return false;
  relay.refuse_until.reset();
  return true;
}

void note_failed_hello(Relay& relay, std::chrono::steady_clock::time_point now) {
  // The oldest failure is in front. With failures at 0, 10, 20, 30 and 61 seconds the first is
  // dropped at 61 and four remain; one more at 65 makes five and refuses hellos until 125.
  while (!relay.failed_hellos.empty() && now - relay.failed_hellos.front() >= failure_window) {
    relay.failed_hellos.pop_front();
  }
  relay.failed_hellos.push_back(now);
  if (relay.failed_hellos.size() >= pause_after_failures) {
    // Counting starts from nothing after the pause, so it again takes five failures to cause
    // another.
    relay.failed_hellos.clear();
    relay.refuse_until = now + failure_pause;
  }
}

}  // namespace olvy_os::local::browser_chromium
