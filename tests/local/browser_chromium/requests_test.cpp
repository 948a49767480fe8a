/*
 * Plays both ends of the link between the app and a browser extension. LinkedRelay starts the
 * relay, joins it with a Peer and answers the first "list"; a test then spawns a request, reads
 * the JSON that the peer receives, replies under the same id and takes the outcome from a future.
 * An entry in pending lasts until a reply, a time-out or a disconnect settles it. The later tests
 * need no peer and call the registry functions, the URL check and the rect probe directly.
 */
#include "local/browser_chromium/requests.hpp"

#include <future>
#include <set>

#include <gtest/gtest.h>

#include "command/app.hpp"
#include "local/act/driving.hpp"
#include "local/browser_chromium/relay_peer.hpp"
#include "local/browser_js/js_str.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;
using testing::Peer;
using testing::run;
using json = nlohmann::json;

// A handle whose tab was dropped and one that never existed both resolve to this sentence.
const std::string gone_sentence = "That tab is gone (or was never ours). List tabs and try again.";

bool log_has(const UserFolders& folders, std::string_view text) {
  for (const auto& line : folders.log_lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A host with a linked extension played by the test.
class LinkedRelay : public ::testing::Test {
 protected:
  LinkedRelay() {
    // Port 0 lets the system pick a free port, so the peer connects to the one relay_server
    // reports after ensure_relay has run.
    folders.set("OLVY_RELAY_PORT", "0");
    const std::string code = run(host, ensure_relay(host.app)).value();
    peer = std::make_unique<Peer>(relay_server(host.app).port);
    peer->hello(code);
    // The start task's "list" gets no array, so the registry stays as the tests set it.
    const json list = peer->read_json();
    peer->send(json{{"id", list["id"]}, {"ok", true}}.dump());
    // Without this wait a test could overwrite tabs, or check that pending is empty, while the
    // startup request is still open.
    EXPECT_TRUE(host.pump_until([&] { return relay(host.app)->pending.empty(); }));
  }

  // Runs the coroutine on the host's io context and returns at once, leaving the test thread free
  // to play the extension. get() blocks that thread, so the reply has to be sent before it.
  template <typename T>
  std::future<T> spawn(asio::awaitable<T> task) {
    return asio::co_spawn(host.runtime.io(), std::move(task), asio::use_future);
  }

  UserFolders folders;
  TestHost host;
  std::unique_ptr<Peer> peer;
};

TEST_F(LinkedRelay, RepliesAreReadByOkResultAndErrorAsTheExtensionWroteThem) {
  // c-a and c-c share browser tab 42. Tabs are dropped by tab id, so the "No tab with id" reply
  // further down removes both handles and leaves c-b alone.
  relay(host.app)->tabs = {{"c-a", "https://a.test/", "", 42},
                           {"c-b", "https://b.test/", "", 7},
                           {"c-c", "https://c.test/", "", 42}};
  struct Case {
    std::string reply;  // the members after "id"
    command::Result<std::string> answer;
  };
  // The boolean false in "ok" makes a reply a refusal; a missing "ok" or the text "false" still
  // counts as success. A text result comes back without quotes, another value as its JSON dump
  // with sorted keys, and a missing one as null. An error that is absent or not text gives the
  // general sentence.
  const std::vector<Case> cases = {
      {R"("ok":true)", "null"},
      {R"("ok":true,"result":5)", "5"},
      {R"("result":{"b":1,"a":[true]})", R"({"a":[true],"b":1})"},
      {R"("ok":"false","result":"{\"ok\":true}")", R"({"ok":true})"},
      {R"("ok":false,"error":"Script threw")", std::unexpected(std::string("Script threw"))},
      {R"("ok":false,"error":17)", std::unexpected(std::string("The browser refused that."))},
      {R"("ok":false)", std::unexpected(std::string("The browser refused that."))},
  };
  for (const auto& [reply, answer] : cases) {
    auto answered = spawn(eval(host.app, 42, "document.title"));
    const json sent = peer->read_json();
    EXPECT_EQ(sent.dump(),
              fmt::format(R"({{"id":{},"js":"document.title","op":"eval","tabId":42}})",
                          sent["id"].get<std::uint64_t>()));
    peer->send(fmt::format(R"({{"id":{},{}}})", sent["id"].dump(), reply));
    EXPECT_EQ(answered.get(), answer) << reply;
  }
  EXPECT_EQ(relay(host.app)->tabs.size(), 3u);

  // A tab the browser no longer knows is dropped from the registry.
  auto gone = spawn(eval(host.app, 42, "1"));
  json sent = peer->read_json();
  peer->send(json{{"id", sent["id"]}, {"ok", false}, {"error", "No tab with id: 42."}}.dump());
  EXPECT_EQ(gone.get(), std::unexpected(std::string("That tab is gone — the browser closed or "
                                                    "replaced it (No tab with id: 42.). List tabs "
                                                    "and try again.")));
  EXPECT_EQ(resolve(host.app, "c-a"), std::unexpected(gone_sentence));
  EXPECT_EQ(resolve(host.app, "c-b"), 7);
  EXPECT_EQ(relay(host.app)->tabs.size(), 1u);

  // The same text on a request without a tab is passed on.
  auto untargeted = spawn(request(host.app, {{"op", "current"}}));
  sent = peer->read_json();
  peer->send(json{{"id", sent["id"]}, {"ok", false}, {"error", "No window with id: 3."}}.dump());
  EXPECT_EQ(untargeted.get(), std::unexpected(std::string("No window with id: 3.")));
  EXPECT_EQ(relay(host.app)->tabs.size(), 1u);
}

TEST_F(LinkedRelay, AScriptThatIsNotUtf8IsSentWithReplacementCharacters) {
  // The byte 0xFF cannot occur in UTF-8, and json::dump throws on such text by default. U+FFFD,
  // the bytes EF BF BD, takes its place, so the request still goes out.
  auto answered = spawn(eval(host.app, 3, "'\xff'"));
  const json sent = peer->read_json();
  EXPECT_EQ(sent["js"], "'\xef\xbf\xbd'");
  peer->send(json{{"id", sent["id"]}, {"result", "ok"}}.dump());
  EXPECT_EQ(answered.get(), "ok");
}

TEST_F(LinkedRelay, OnlyWholeNonNegativeIdsAreDeliveredAndAnUnansweredRequestTimesOut) {
  relay_server(host.app).request_wait = std::chrono::milliseconds(300);
  auto waiting = spawn(eval(host.app, 1, "x"));
  const json sent = peer->read_json();
  const std::string id = sent["id"].dump();
  // For id 5 these are 5.0, "5", -1 and 5e0. JSON reads 5.0 and 5e0 as floating-point numbers, so
  // they do not match although the value is equal. A delivered one would show up as "wrong"
  // instead of the time-out.
  for (const std::string& wrong : {id + ".0", "\"" + id + "\"", std::string("-1"), id + "e0"}) {
    peer->send(fmt::format(R"({{"id":{},"ok":true,"result":"wrong"}})", wrong));
  }
  peer->send("not json");
  peer->send_binary(fmt::format(R"({{"id":{},"ok":true}})", id));
  EXPECT_EQ(waiting.get(),
            std::unexpected(std::string("The browser extension did not answer in time.")));
  EXPECT_TRUE(log_has(folders, "[WARN] [browser] extension did not answer in time (op=eval)"));
  EXPECT_TRUE(relay(host.app)->pending.empty());

  // A reply after the time-out finds nothing; the next request is answered.
  peer->send(fmt::format(R"({{"id":{},"ok":true,"result":"late"}})", id));
  relay_server(host.app).request_wait = std::chrono::seconds(20);
  auto next = spawn(eval(host.app, 1, "y"));
  const json second = peer->read_json();
  peer->send(json{{"id", second["id"]}, {"result", "on time"}}.dump());
  EXPECT_EQ(next.get(), "on time");
}

TEST_F(LinkedRelay, ConcurrentRequestsAreMatchedByIdWhateverOrderTheRepliesTake) {
  constexpr int count = 24;
  std::vector<std::future<command::Result<json>>> waiting;
  for (int i = 0; i < count; ++i) {
    waiting.push_back(spawn(request(host.app, {{"op", "eval"}, {"tabId", i}, {"js", "x"}})));
  }
  std::vector<json> sent;
  // Reading all 24 before the first reply keeps them in flight together.
  for (int i = 0; i < count; ++i) sent.push_back(peer->read_json());
  std::set<std::uint64_t> ids;
  for (const auto& message : sent) ids.insert(message["id"].get<std::uint64_t>());
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
  // Answered backwards, each with the tab it was asked about.
  for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
    // The result echoes the tab id, and request i asked about tab i, so waiting[i] must yield i
    // even though the last message read is answered first.
    peer->send(json{{"id", (*it)["id"]}, {"result", (*it)["tabId"]}}.dump());
  }
  for (int i = 0; i < count; ++i) EXPECT_EQ(waiting[i].get(), json(i));
  EXPECT_TRUE(relay(host.app)->pending.empty());
}

TEST_F(LinkedRelay, RequestsInFlightFailAtOnceWhenTheExtensionDisconnects) {
  std::vector<std::future<command::Result<json>>> waiting;
  for (int i = 0; i < 3; ++i)
    waiting.push_back(spawn(request(host.app, {{"op", "show"}, {"tabId", i}})));
  // Reading the three messages first proves they were sent. Dropping the link earlier could let a
  // request find no link and fail with the not-linked sentence instead.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(peer->read_json()["op"], "show");
  peer->drop();
  for (auto& request : waiting) {
    EXPECT_EQ(request.get(),
              std::unexpected(std::string("The browser extension disconnected mid-action.")));
  }
  EXPECT_TRUE(log_has(folders, "[WARN] [browser] extension disconnected mid-action (op=show)"));
  EXPECT_FALSE(chromium_status(host.app).connected);
  EXPECT_EQ(run(host, request(host.app, {{"op", "list"}})),
            std::unexpected(std::string(not_linked_sentence)));
}

TEST_F(LinkedRelay, TheGateRunsForTheLinkedBrowserAfterTheLinkCheck) {
  // After the stop, the gate must give the same error as act_rails_check. Getting that one, not
  // the link sentence, shows that the link check had already passed.
  ASSERT_TRUE(host.call("local_panic_stop"));
  auto gated = run(host, chromium_rails(host.app, "Clicking on a page"));
  ASSERT_FALSE(gated);
  EXPECT_EQ(gated.error(), act::act_rails_check(host.app).error());
}

TEST(UnlinkedRelay, RequestsAndTheGateFailAtOnceWithTheLinkSentence) {
  UserFolders folders;
  TestHost host;
  EXPECT_EQ(run(host, request(host.app, {{"op", "list"}})),
            std::unexpected(std::string(not_linked_sentence)));
  EXPECT_EQ(run(host, chromium_rails(host.app, "Clicking on a page")),
            std::unexpected(std::string(not_linked_sentence)));
  EXPECT_TRUE(host.shell.emitted().empty());      // no consent card
  EXPECT_EQ(relay_server(host.app).next_id, 2u);  // the id is used all the same
}

TEST(TabRegistry, ReconcileFollowsReplacementsDropsClosedTabsAndRefreshesUrls) {
  struct Case {
    std::string name;
    json items;
    std::vector<std::pair<std::string, std::int64_t>> kept;  // handle, tab id
    std::vector<std::string> urls;
  };
  // Each case starts with c-5, c-6 and c-9 on tabs 5, 6 and 9. In the chain, 6 replacing 5 moves
  // c-5 to 6, then 8 replacing 6 moves both c-5 and c-6 to 8. In the third case the text "6" is no
  // tab id, so c-6 is dropped, and the order stays the registry's, not the list's.
  const std::vector<Case> cases = {
      {"replaced",
       json::parse(R"([{"tabId":7,"replaces":5,"url":"https://new.test/"}])"),
       {{"c-5", 7}},
       {"https://new.test/"}},
      {"empty", json::array(), {}, {}},
      {"kept in order, non-text url ignored",
       json::parse(R"([{"tabId":9,"url":"https://nine.test/"},{"tabId":5,"url":7},{"tabId":"6"}])"),
       {{"c-5", 5}, {"c-9", 9}},
       {"https://five.test/", "https://nine.test/"}},
      {"chain in list order",
       json::parse(R"([{"tabId":6,"replaces":5},{"tabId":8,"replaces":6}])"),
       {{"c-5", 8}, {"c-6", 8}},
       {"https://five.test/", "https://six.test/"}},
  };
  for (const auto& [name, items, kept, urls] : cases) {
    Relay relay;
    relay.tabs = {{"c-5", "https://five.test/", "", 5},
                  {"c-6", "https://six.test/", "ann", 6},
                  {"c-9", "https://old.test/", "", 9}};
    reconcile(relay, items);
    ASSERT_EQ(relay.tabs.size(), kept.size()) << name;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(relay.tabs[i].handle, kept[i].first) << name;
      EXPECT_EQ(relay.tabs[i].tab_id, kept[i].second) << name;
      EXPECT_EQ(relay.tabs[i].url, urls[i]) << name;
    }
  }
}

TEST(TabRegistry, HandlesOwnersAndRecordsAsTheCommandsUseThem) {
  UserFolders folders;
  TestHost host;
  relay(host.app)->tabs = {{"c-1", "https://a.test/", "ann", 11},
                           {"c-1", "https://b.test/", "bo", 12}};
  // Two tabs share the handle c-1; the lookup takes the first, giving tab 11 and owner ann. Case
  // counts, so C-1 is unknown.
  EXPECT_EQ(resolve(host.app, "c-1"), 11);
  EXPECT_EQ(owner_of(host.app, "c-1"), "ann");
  EXPECT_EQ(owner_of(host.app, "c-2"), std::nullopt);
  EXPECT_EQ(resolve(host.app, "C-1"), std::unexpected(gone_sentence));

  using namespace std::chrono;
  // The handle is the time in nanoseconds since the epoch, in lower-case hex without padding. A
  // time before the epoch counts as 0.
  EXPECT_EQ(new_handle(system_clock::time_point(nanoseconds(0x1a2b3c))), "c-1a2b3c");
  EXPECT_EQ(new_handle(system_clock::time_point(nanoseconds(-5))), "c-0");
  EXPECT_TRUE(new_handle(host.app).starts_with("c-"));

  EXPECT_EQ(nlohmann::ordered_json(relay(host.app)->tabs[0]).dump(),
            R"({"handle":"c-1","url":"https://a.test/"})");
  EXPECT_EQ(nlohmann::ordered_json(OpenResult{"c-9", "Opened."}).dump(),
            R"({"handle":"c-9","result":"Opened."})");
}

TEST(TabRegistry, OnlyHttpAndHttpsUrlsPass) {
  const std::string refused = "Only http(s) pages are opened — no custom schemes.";
  for (std::string_view url : {"https://example.test/", "  HTTP://Example.test", "http://",
                               "\u00a0https://x.test\u2003"}) {
    EXPECT_TRUE(check_url(url)) << url;
  }
  for (std::string_view url : {"ftp://x.test", "javascript:alert(1)", "file:///etc/passwd", "",
                               "http:/x.test", "xhttp://x.test"}) {
    EXPECT_EQ(check_url(url), std::unexpected(refused)) << url;
  }
}

TEST(RectProbe, FillsEachSlotWithAStringLiteralOrNull) {
  // The arguments are ref, selector and text. An absent one becomes the bare word null, and a
  // script without a single dollar sign cannot hold an unfilled slot.
  const std::string probe = rect_probe("e12", std::nullopt, "Say \"hi\"</script>");
  EXPECT_NE(probe.find("var ref = " + browser_js::js_str("e12") + ";"), std::string::npos) << probe;
  EXPECT_NE(probe.find("var selector = null;"), std::string::npos);
  EXPECT_NE(probe.find("var txt = " + browser_js::js_str("Say \"hi\"</script>") + ";"),
            std::string::npos);
  EXPECT_EQ(probe.find('$'), std::string::npos);
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
