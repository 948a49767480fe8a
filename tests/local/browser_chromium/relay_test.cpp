/*
 * Drives the relay, a loopback WebSocket server that links a browser extension to a host, with a
 * blocking Peer playing the extension. ensure_relay binds the port and yields the pairing code; a
 * peer must then pass the origin check and send a hello with that code before the relay sends it
 * "list" and counts it as linked. Sessions run on the host's runtime, not on the test's thread, so
 * the tests wait with pump_until for a counter, port or number of events before they look at logs
 * or state.
 */
#include "local/browser_chromium/relay.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "local/browser_chromium/commands.hpp"
#include "local/browser_chromium/pairing.hpp"
#include "local/browser_chromium/relay_peer.hpp"
#include "local/browser_chromium/requests.hpp"
#include "local/jit/cards.hpp"
#include "platform/clock.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;
using testing::listening;
using testing::Peer;
using testing::run;

// Gives the payloads in the order they were emitted since the host was built. The list is never
// reset, so a test waiting for its second link asks for a count of 2, not 1.
std::vector<nlohmann::ordered_json> status_events(TestHost& host) {
  std::vector<nlohmann::ordered_json> events;
  for (const auto& event : host.shell.emitted()) {
    if (event.event == "browser-extension-status") events.push_back(event.payload);
  }
  return events;
}

// Matches text anywhere in a line, so callers can leave out the level or whatever stands before
// it.
bool log_has(const UserFolders& folders, std::string_view text) {
  for (const auto& line : folders.log_lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A host whose relay listens on a free port.
class RelayTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so the number must be read back from relay_server
  // after the bind.
  RelayTest() { folders.set("OLVY_RELAY_PORT", "0"); }

  // Must run before link, which sends the code kept here. A failed start is recorded as a test
  // failure and leaves the code empty, since a function that returns a value can't use ASSERT.
  std::uint16_t start() {
    auto started = run(host, ensure_relay(host.app));
    EXPECT_TRUE(started) << started.error();
    code = started.value_or("");
    return relay_server(host.app).port;
  }

  // Links a peer with the right code and answers its "list" with `tabs`.
  std::unique_ptr<Peer> link(std::uint16_t port, std::optional<std::string> browser,
                             const nlohmann::json& tabs = nlohmann::json::array()) {
    // The caller has to keep the returned peer: destroying it closes the socket and so ends the
    // session.
    auto peer = std::make_unique<Peer>(port);
    peer->hello(code, std::move(browser));
    auto list = peer->read_json();
    // The answer carries the id of the "list" request, which is how the relay matches it to what
    // it asked.
    peer->send(nlohmann::json{{"id", list["id"]}, {"ok", true}, {"result", tabs}}.dump());
    return peer;
  }

  // Waits for at least count events, so a test that needs an exact number must check the size
  // itself afterwards.
  bool wait_for_status_events(std::size_t count) {
    return host.pump_until([&] { return status_events(host).size() >= count; });
  }

  // Declared before host, so it is built first and destroyed after it; the folders outlast
  // everything the host does in them.
  UserFolders folders;
  TestHost host;
  std::string code;
};

TEST(RelayPort, StatusStartsNothingABusyPortIsNamedAndOnceFreedTheNextCallBinds) {
  // The one test that uses the real port.
  UserFolders folders;
  TestHost host;
  // Asking for the status must not start the relay: it answers with the default browser name, and
  // the port stays closed.
  auto status = host.call("chromium_status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->dump(), R"({"connected":false,"browser":"Chrome"})");
  EXPECT_FALSE(relay_server(host.app).serving);
  EXPECT_FALSE(listening(relay_port_app));

  {
    asio::io_context io;
    // Holds the port only until the end of this block. Closing it there is what lets the next call
    // bind, which shows that a refused start is not remembered.
    testing::tcp::acceptor holder(
        io, testing::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), relay_port_app));
    auto refused = host.call("chromium_pairing_code");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Olvy OS couldn't open its browser connection — port 47831 on this computer is "
              "already in use, usually by another copy of Olvy OS. Quit the other copy (or "
              "whatever is holding the port) and try again.");
    EXPECT_FALSE(relay_server(host.app).serving);
    EXPECT_TRUE(
        log_has(folders, "[ERROR] [browser] could not open the extension relay on 47831: "));
  }
  auto code = host.call("chromium_pairing_code");
  ASSERT_TRUE(code) << code.error();
  EXPECT_TRUE(listening(relay_port_app));
  // With the relay already up, a second call has nothing to bind and gives the same code.
  EXPECT_EQ(host.call("chromium_pairing_code"), code);
}

TEST(RelayPort, TheDevelopmentIdentifierListensOnTheOtherPort) {
  UserFolders folders;
  EXPECT_EQ(relay_port("com.vezira.app"), relay_port_app);
  EXPECT_EQ(relay_port("com.vezira.dev"), relay_port_dev);
  // The identifier is compared exactly, so a trailing space is enough to fall back to the app's
  // port.
  EXPECT_EQ(relay_port("com.vezira.dev "), relay_port_app);
  folders.set("OLVY_RELAY_PORT", "4100");
  EXPECT_EQ(relay_port("com.vezira.dev"), 4100);
  // 70000 is above 65535, the highest port number, so the setting is ignored and the identifier
  // decides, just as with the empty value below.
  folders.set("OLVY_RELAY_PORT", "70000");
  EXPECT_EQ(relay_port("com.vezira.app"), relay_port_app);
  folders.set("OLVY_RELAY_PORT", "");
  EXPECT_EQ(relay_port("com.vezira.dev"), relay_port_dev);

  // The host is put together by hand because its identifier has to differ from the shared context.
  // The parts it is built from are declared outside the block, so they outlive it.
  context::AppContext dev = TestHost::shared_context();
  dev.identity.identifier = "com.vezira.dev";
  shell::HeadlessShell shell;
  runtime::Runtime runtime(2, 4);
  platform::SimulatedMac mac(platform::default_scenario());
  const platform::Services machine = mac.services(platform::system_clock());
  {
    main::Host host(shell, runtime, dev, machine);
    auto code = asio::co_spawn(runtime.io(), ensure_relay(host.app()), asio::use_future).get();
    if (code) {
      EXPECT_EQ(relay_server(host.app()).port, relay_port_dev);
      EXPECT_TRUE(listening(relay_port_dev));
    } else {
      // Another program (another run of these tests) holds the fixed port: the refusal still
      // shows which port this host chose.
      EXPECT_NE(code.error().find("port " + std::to_string(relay_port_dev) + " "),
                std::string::npos)
          << code.error();
    }
    // The runtime stops while the host still exists, because the relay's coroutines work on
    // host.app().
    runtime.shutdown();
  }
}

// Both calls are spawned before either result is awaited, so they can overlap during the first
// bind. One code for both and a single "listening" line in the log show that they shared it.
TEST_F(RelayTest, TwoFirstCallsAnswerOneCodeAndBindOnce) {
  auto first = asio::co_spawn(host.runtime.io(), ensure_relay(host.app), asio::use_future);
  auto second = asio::co_spawn(host.runtime.io(), ensure_relay(host.app), asio::use_future);
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(run(host, ensure_relay(host.app)), a);
  std::size_t binds = 0;
  for (const auto& line : folders.log_lines()) {
    if (line.find("extension relay listening on") != std::string::npos) ++binds;
  }
  EXPECT_EQ(binds, 1u);
}

// The three cases are a web page, no origin at all, and a web host whose name merely begins with
// "chrome-extension". The last shows that finding those words in the origin is not enough; the
// scheme counts.
TEST_F(RelayTest, AHandshakeFromAnyOtherOriginIsRefusedBeforeAnyHello) {
  const auto port = start();
  for (std::optional<std::string> origin :
       {std::optional<std::string>("http://example.test"), std::optional<std::string>(),
        std::optional<std::string>("https://chrome-extension.example")}) {
    Peer peer(port, origin);
    EXPECT_TRUE(peer.handshake_error) << origin.value_or("<none>");
  }
  // The peer can see the refusal before the session has finished on the runtime, so wait for the
  // count to reach 0 before reading the log.
  EXPECT_TRUE(host.pump_until([&] { return *relay_server(host.app).sessions == 0; }));
  EXPECT_TRUE(log_has(folders, "[browser] extension session ended: websocket handshake refused"));
  EXPECT_FALSE(chromium_status(host.app).connected);
  EXPECT_TRUE(relay(host.app)->failed_hellos.empty());  // no code was even tried
}

// A wrong code, text that isn't JSON, a missing code, a misspelt op and a code with a trailing
// space all get the same answer, so a client can't tell from it which part was wrong.
TEST_F(RelayTest, EveryBadHelloIsClosedWithThePairingSentence) {
  const auto port = start();
  std::string wrong = code;
  // Changes only the last digit and keeps six of them: 004200 becomes 004201, and 123459 becomes
  // 123450. The hello is thus well formed and fails on the value alone.
  wrong[5] = wrong[5] == '9' ? '0' : wrong[5] + 1;
  const std::vector<std::string> hellos = {
      nlohmann::json{{"op", "hello"}, {"code", wrong}}.dump(),
      "hello",
      R"({"op":"hello"})",
      nlohmann::json{{"op", "Hello"}, {"code", code}}.dump(),
      nlohmann::json{{"op", "hello"}, {"code", code + " "}}.dump(),
  };
  for (const auto& hello : hellos) {
    Peer peer(port);
    ASSERT_FALSE(peer.handshake_error) << peer.handshake_error.message();
    peer.send(hello);
    // The failed read also takes in the close frame, so the code and reason below are filled in
    // only after it. 1008 is the WebSocket code for a policy violation.
    EXPECT_FALSE(peer.read()) << hello;
    EXPECT_EQ(peer.close_code(), 1008) << hello;
    EXPECT_EQ(peer.close_text(), bad_code_sentence) << hello;
  }
  EXPECT_TRUE(host.pump_until([&] { return *relay_server(host.app).sessions == 0; }));
  EXPECT_TRUE(log_has(folders, "[WARN] [browser] extension session ended: bad pairing code"));
  EXPECT_FALSE(chromium_status(host.app).connected);
  EXPECT_TRUE(status_events(host).empty());
}

TEST_F(RelayTest, AFirstMessageThatIsNotTextEndsWithoutACloseFrame) {
  const auto port = start();
  Peer peer(port);
  // The bytes are the right code, so it is the binary frame type that ends the session.
  peer.send_binary(code);
  EXPECT_FALSE(peer.read());
  // Beast reports closed after a proper closing handshake. Another error, with close code 0, means
  // the connection simply went away.
  EXPECT_NE(peer.read_error, testing::websocket::error::closed);
  EXPECT_EQ(peer.close_code(), 0);
  EXPECT_TRUE(host.pump_until([&] { return *relay_server(host.app).sessions == 0; }));
  EXPECT_TRUE(log_has(folders, "[browser] extension session ended: extension did not say hello"));
}

// Time moves only when the test advances the manual clock, so each batch of wrong codes falls at
// one instant and the limits can be checked to the second.
TEST(RelayPairing, FiveWrongCodesInAMinutePauseEveryHelloForSixtySeconds) {
  UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");
  platform::ManualClock clock;
  TestHost host(platform::default_scenario(), clock);
  const std::string code = run(host, ensure_relay(host.app)).value();
  const std::uint16_t port = relay_server(host.app).port;
  // Picks a code sure to be wrong, even when the real one happens to be 000000.
  const std::string wrong = code == "000000" ? "000001" : "000000";
  auto hello_with = [&](const std::string& given) {
    Peer peer(port);
    peer.hello(given);
    auto first = peer.read();
    // A good hello is answered with "list", so any text at all means linked. Otherwise the result
    // is the close code and reason, to compare with the refusal below.
    return first ? std::string("linked")
                 : fmt::format("{} {}", peer.close_code(), peer.close_text());
  };
  const std::string refused = fmt::format("1008 {}", bad_code_sentence);

  // Four wrong codes, then a minute's gap: the count starts over.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hello_with(wrong), refused);
  clock.advance(std::chrono::seconds(61));
  // Eight wrong codes have now been sent, but only these four lie within the last minute, so no
  // pause has begun.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hello_with(wrong), refused);
  EXPECT_TRUE(relay(host.app)->refuse_until == std::nullopt);
  EXPECT_EQ(hello_with(wrong), refused);  // the fifth within a minute

  // During the pause even the right code is refused, with the same sentence as a wrong one. These
  // tries don't prolong it: the code is refused again at 59 seconds and links at 60.
  EXPECT_EQ(hello_with(code), refused);
  clock.advance(std::chrono::seconds(59));
  EXPECT_EQ(hello_with(code), refused);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(hello_with(code), "linked");
}

TEST(RelayPairing, CodesAreComparedWholeAndExactly) {
  EXPECT_TRUE(same_code("012345", "012345"));
  EXPECT_FALSE(same_code("012346", "012345"));
  EXPECT_FALSE(same_code("01234", "012345"));
  EXPECT_FALSE(same_code("0123456", "012345"));
  // Two empty codes are equal as text but still don't match, so a host without a code can't be
  // paired by sending an empty one.
  EXPECT_FALSE(same_code("", ""));
}

TEST_F(RelayTest, AGoodEdgeHelloIsAnsweredByListLinksAndStoresTheCodePrivately) {
  const auto port = start();
  Peer peer(port);
  peer.hello(code, "edge");
  const auto first = peer.read();
  ASSERT_TRUE(first) << peer.read_error.message();
  const auto id = nlohmann::json::parse(*first)["id"];
  ASSERT_TRUE(id.is_number_unsigned());
  // The whole text is compared, key order included; only the id is taken from the message itself.
  // The peer never answers this "list", yet the link is announced below all the same.
  EXPECT_EQ(*first, fmt::format(R"({{"id":{},"op":"list"}})", id.get<std::uint64_t>()));

  ASSERT_TRUE(wait_for_status_events(1));
  EXPECT_EQ(status_events(host)[0].dump(), R"({"browser":"Edge","connected":true})");
  // The event puts "browser" first and the command puts "connected" first; since both are compared
  // as text, swapping keys in either breaks this test.
  EXPECT_EQ(host.call("chromium_status")->dump(), R"({"connected":true,"browser":"Edge"})");

  const auto file = folders.store() / "browser_bridge.json";
  EXPECT_EQ(read_file(file), fmt::format(R"({{"code":"{}"}})", code));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Only the owner may read or write the file, because whoever knows the code can pair.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A second good hello with the same code leaves the file as it is.
  write_file(file, fmt::format(R"({{"code": "{}"}})", code));
  auto again = link(port, "edge");
  ASSERT_TRUE(wait_for_status_events(2));
  EXPECT_EQ(read_file(file), fmt::format(R"({{"code": "{}"}})", code));

  // The code must not reach the log, neither when it is made nor when it is stored or accepted.
  for (const auto& line : folders.log_lines())
    EXPECT_EQ(line.find(code), std::string::npos) << line;
  EXPECT_TRUE(log_has(folders, "[INFO] [browser] extension connected (Edge)"));
}

TEST_F(RelayTest, ANewerSessionTakesOverAndOnlyTheLiveOnesEndUnlinks) {
  const auto port = start();
  auto first = link(port, std::nullopt);
  ASSERT_TRUE(wait_for_status_events(1));
  auto second = link(port, "chrome");
  ASSERT_TRUE(wait_for_status_events(2));
  EXPECT_EQ(relay(host.app)->session_id, 2u);

  // A request in flight goes to the second; the first's end leaves it alone.
  auto waiting =
      asio::co_spawn(host.runtime.io(), request(host.app, {{"op", "current"}}), asio::use_future);
  // link has already consumed the "list" request, so the next text on the second connection is the
  // one just spawned.
  const auto sent = second->read_json();
  EXPECT_EQ(sent["op"], "current");
  // The replaced session ends while the request is still waiting. That must neither fail the
  // request nor announce an unlink; the total of three events at the end confirms the latter.
  first->drop();
  ASSERT_TRUE(host.pump_until([&] { return *relay_server(host.app).sessions == 1; }));
  EXPECT_TRUE(chromium_status(host.app).connected);
  second->send(nlohmann::json{{"id", sent["id"]}, {"ok", true}, {"result", "front"}}.dump());
  EXPECT_EQ(waiting.get(), nlohmann::json("front"));

  second->drop();
  ASSERT_TRUE(wait_for_status_events(3));
  ASSERT_TRUE(host.pump_until([&] { return *relay_server(host.app).sessions == 0; }));
  // Nothing is being waited for here: 20 milliseconds are allowed for a surplus fourth event to
  // turn up before the exact count is checked.
  host.pump_until([] { return false; }, std::chrono::milliseconds(20));
  const auto events = status_events(host);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].dump(), R"({"browser":"Chrome","connected":false})");
  EXPECT_EQ(host.call("chromium_status")->dump(), R"({"connected":false,"browser":"Chrome"})");
}

TEST_F(RelayTest, AHelloOfAnotherKindEmptiesTheTabsAndOneOfTheSameKindKeepsThem) {
  const auto port = start();
  const auto live = nlohmann::json::array({{{"tabId", 5}, {"url", "https://a.test/"}}});
  // Puts a known tab straight into the relay's state, with handle "c-1" standing for the browser's
  // tab 5, before any extension has linked.
  relay(host.app)->tabs.push_back({"c-1", "https://a.test/", "", 5});
  auto first = link(port, "chrome", live);
  // A hello that names no browser counts as Chrome, so the kind has not changed and the tab stays.
  auto second = link(port, std::nullopt, live);
  ASSERT_TRUE(wait_for_status_events(2));
  EXPECT_EQ(resolve(host.app, "c-1"), 5);

  // Tab 5 is in Brave's list too, with the same address, so the handle is lost because the browser
  // changed and not because the tab is missing.
  auto third = link(port, "brave", live);
  ASSERT_TRUE(wait_for_status_events(3));
  EXPECT_EQ(resolve(host.app, "c-1"),
            std::unexpected(std::string("That tab is gone (or was never ours). List tabs and "
                                        "try again.")));
  EXPECT_EQ(chromium_status(host.app).browser, "Brave");
}

TEST(RelaySetUp, AStoredCodeStartsTheRelayInTheBackgroundAndNoneOpensNoPort) {
  UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");
  TestHost host;
  resume_pairing(host.app);
  // Allows 50 milliseconds for any background start to show itself; without a stored code there
  // must be none.
  host.pump_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(relay_server(host.app).serving);
  EXPECT_EQ(relay_server(host.app).port, 0);

  std::filesystem::create_directories(folders.store());
  write_file(folders.store() / "browser_bridge.json", R"({"code":"012345"})");
  resume_pairing(host.app);
  // resume_pairing doesn't wait for the relay, so poll the port: it is 0 until a bind has
  // succeeded, since the setting asks for a free one.
  ASSERT_TRUE(host.pump_until([&] { return relay_server(host.app).port != 0; }));
  EXPECT_EQ(relay(host.app)->code, "012345");
  // The command gives the stored code as a string, so its leading zero survives and the existing
  // pairing stays valid.
  EXPECT_EQ(host.call("chromium_pairing_code"), nlohmann::ordered_json("012345"));
  EXPECT_TRUE(log_has(folders, "[browser] A browser pairing is stored"));
  for (const auto& line : folders.log_lines()) {
    EXPECT_EQ(line.find("012345"), std::string::npos) << line;
  }
}

TEST_F(RelayTest, ThePairingCardIsAppliedOnlyWhileAnExtensionIsLinked) {
  // The same call is made before and after linking, so only the link can account for the different
  // result.
  EXPECT_EQ(jit::apply_grant(host.app, jit::GrantKind::pairing, "chrome", "Chrome"),
            std::unexpected(std::string("Chrome is not paired yet.")));
  const auto port = start();
  auto peer = link(port, std::nullopt);
  ASSERT_TRUE(wait_for_status_events(1));
  EXPECT_TRUE(jit::apply_grant(host.app, jit::GrantKind::pairing, "chrome", "Chrome"));
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
