/*
 * Runs the commands as coroutines on the host's runtime while the test thread plays the extension:
 * it reads the JSON request, compares it, replies under the same id and then takes the future. The
 * order matters, because get() before the reply would wait on this very thread. Requests are read
 * in the order sent, so an unexpected one would turn up at the next read. Where a command must be
 * refused early, the test calls get() with no read at all. The last tests call commands by name on
 * a host with no extension linked.
 */
#include "local/browser_chromium/commands.hpp"

#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "command/app.hpp"
#include "local/act/driving.hpp"
#include "local/browser_chromium/relay_peer.hpp"
#include "local/browser_chromium/requests.hpp"
#include "local/browser_js/actions.hpp"
#include "local/browser_js/evaluate.hpp"
#include "local/browser_js/reading.hpp"
#include "local/browser_js/snippets.hpp"
#include "local/consent/app_grants.hpp"
#include "local/consent/signature.hpp"
#include "platform/clock.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// The Chromium page, tab and element commands against an extension played by
// the test, on a host whose clock moves only when told.
namespace olvy_os::local::browser_chromium {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;
using testing::Peer;
using testing::run;
namespace cmd = commands;
using Text = command::Result<std::string>;

// One text serves for closed tabs, unknown handles and handles of another browser, and it is
// compared word for word.
const std::string gone_sentence = "That tab is gone (or was never ours). List tabs and try again.";

// Gives the expected failure the same type as a command's result, so EXPECT_EQ compares both the
// outcome and the text.
Text failed(std::string text) {
  return std::unexpected(std::move(text));
}

// A host with the browser granted (unless `bundle` is empty) and its extension
// linked over a free port.
class LinkedBrowser {
 public:
  explicit LinkedBrowser(const std::string& browser = "chrome",
                         const std::string& bundle = "com.google.Chrome",
                         const std::string& name = "Chrome")
      : host(platform::default_scenario(), clock) {
    // Has to come before ensure_relay starts the server. Port 0 lets the system choose, and the
    // chosen number is read back when the peer connects.
    folders.set("OLVY_RELAY_PORT", "0");
    if (!bundle.empty()) {
      // The grant is checked against the host's simulated processes and stamped with the manual
      // clock.
      consent::CodesignVerifier verifier(host.machine.processes);
      auto granted = consent::grant_app(verifier, bundle, name, clock.system_now());
      EXPECT_TRUE(granted.has_value()) << granted.error().message;
    }
    // Has to be set before a load wait starts; the wait test expects its next probe while the
    // manual clock stands still.
    relay_server(host.app).load_pause = 1ms;
    // Starting the relay yields the code that the peer has to show in its hello.
    const std::string code = run(host, ensure_relay(host.app)).value();
    peer = std::make_unique<Peer>(relay_server(host.app).port);
    peer->hello(code, browser);
    // The host sends a request of its own after the hello. It has to be read and answered here, or
    // the first next() in a test would receive it.
    const json list = peer->read_json();
    peer->send(json{{"id", list["id"]}, {"ok", true}}.dump());
    // The link is made on the runtime's side, so the constructor waits until the host reports it;
    // a command started sooner could find no link.
    EXPECT_TRUE(host.pump_until([&] { return chromium_status(host.app).connected; }));
  }

  // Starts a command; the driving gate's rate limit sees a second pass first.
  template <typename T>
  std::future<T> start(asio::awaitable<T> task) {
    // An asio coroutine does not run until it is spawned, so its gate sees the clock after this
    // step. The seconds add up: ten starts move the clock by ten seconds.
    clock.advance(1s);
    return asio::co_spawn(host.runtime.io(), std::move(task), asio::use_future);
  }

  json next() { return peer->read_json(); }
  // Replies to a request with `members` after its id.
  void reply(const json& sent, json members) {
    // Set last, so it wins over an id already in members. The test cannot know the number in
    // advance and takes it from the request.
    members["id"] = sent["id"];
    peer->send(members.dump());
  }
  // A null value still sends a result member, which is enough for commands that expect no data
  // back.
  void answer(const json& sent, json value) { reply(sent, {{"ok", true}, {"result", value}}); }
  void refuse(const json& sent, const std::string& error) {
    reply(sent, {{"ok", false}, {"error", error}});
  }

  // A tab opened through the command, answered with `tab_id`.
  std::string open(const std::string& url, std::int64_t tab_id, std::string owner = "") {
    // The third argument asks for the background, so false opens the page in front.
    auto opened = start(cmd::chromium_open_page(ctx, url, false, owner));
    answer(next(), {{"tabId", tab_id}});
    auto result = opened.get();
    // ASSERT_TRUE would not compile in a function that returns a value, so a failure is recorded
    // and an empty handle returned.
    EXPECT_TRUE(result) << result.error();
    return result ? result->handle : "";
  }

  // Returns a copy, so a list taken before a command does not show what the command changed.
  std::vector<TabEntry> tabs() { return relay(host.app)->tabs; }

  UserFolders folders;
  platform::ManualClock clock;
  // Declared after the clock it is built with and before ctx, which is built from its app. The
  // peer comes last and so is destroyed first.
  TestHost host;
  command::CommandContext ctx{host.app, "chromium", {}};
  std::unique_ptr<Peer> peer;
};

TEST(ChromiumPages, OpenSendsTheUrlAsGivenAndRegistersOnlyAReportedTab) {
  LinkedBrowser browser;
  auto opened = browser.start(cmd::chromium_open_page(browser.ctx, " HTTPS://a.test/", true, {}));
  json sent = browser.next();
  // Keys come out in alphabetical order because nlohmann::json keeps them sorted, and the doubled
  // braces are fmt's escape. The space and capitals of the URL must pass through unchanged, and an
  // absent owner is sent as an empty string.
  EXPECT_EQ(sent.dump(), fmt::format(R"({{"foreground":false,"id":{},"op":"open","owner":"",)"
                                     R"("url":" HTTPS://a.test/"}})",
                                     sent["id"].get<std::uint64_t>()));
  browser.answer(sent, {{"tabId", 41}});
  auto result = opened.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->handle.starts_with("c-"));
  // Of the two spaces after "Opened", one belongs to the sentence and one to the URL.
  EXPECT_EQ(nlohmann::ordered_json(*result).dump(),
            R"({"handle":")" + result->handle +
                R"(","result":"Opened  HTTPS://a.test/ in the background"})");
  ASSERT_EQ(browser.tabs().size(), 1u);
  EXPECT_EQ(browser.tabs()[0].url, " HTTPS://a.test/");
  EXPECT_EQ(browser.tabs()[0].owner, "");
  EXPECT_EQ(browser.tabs()[0].tab_id, 41);

  // In front, for an owner.
  opened = browser.start(cmd::chromium_open_page(browser.ctx, "http://b.test/", false, "ann"));
  sent = browser.next();
  EXPECT_EQ(sent["foreground"], true);
  EXPECT_EQ(sent["owner"], "ann");
  // The id is kept as a signed number, so a negative one registers as it stands.
  browser.answer(sent, {{"tabId", -3}});
  result = opened.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->result, "Opened http://b.test/ \u2014 front and center");
  EXPECT_EQ(browser.tabs().back().tab_id, -3);
  EXPECT_EQ(browser.tabs().back().owner, "ann");

  // None of these holds a usable id: a fraction, a text, 2^63, which is one more than a signed
  // 64-bit number can hold, an object without the member, and a value that is no object.
  for (const char* reply : {R"({"tabId":1.5})", R"({"tabId":"5"})",
                            R"({"tabId":9223372036854775808})", R"({})", R"(7)"}) {
    opened = browser.start(cmd::chromium_open_page(browser.ctx, "https://c.test/", false, {}));
    browser.answer(browser.next(), json::parse(reply));
    result = opened.get();
    EXPECT_EQ(result ? "<ok>" : result.error(), "The browser did not report a tab.") << reply;
  }
  // The five bad replies added nothing to the two tabs opened before them.
  EXPECT_EQ(browser.tabs().size(), 2u);

  // A refused scheme is refused after the gate, with nothing sent.
  opened = browser.start(cmd::chromium_open_page(browser.ctx, "file:///etc/passwd", false, {}));
  result = opened.get();
  EXPECT_EQ(result ? "<ok>" : result.error(), "Only http(s) pages are opened — no custom schemes.");
  EXPECT_EQ(browser.tabs().size(), 2u);
}

TEST(ChromiumPages, NavigateShowAndCloseActOnTheRegisteredTab) {
  LinkedBrowser browser;
  const std::string handle = browser.open("https://a.test/", 5, "ann");

  auto navigated = browser.start(cmd::chromium_navigate(browser.ctx, handle, "https://b.test/"));
  json sent = browser.next();
  EXPECT_EQ(sent["op"], "navigate");
  EXPECT_EQ(sent["tabId"], 5);
  EXPECT_EQ(sent["url"], "https://b.test/");
  browser.answer(sent, nullptr);
  EXPECT_EQ(navigated.get(), Text("Navigating."));
  // The new address comes from the command's own argument, since the reply's result was null.
  EXPECT_EQ(browser.tabs()[0].url, "https://b.test/");

  // Only the show compares owners; a caller without one may show any tab.
  struct Case {
    command::opt<std::string> owner;
    bool sent;
  };
  // Owners compare exactly, so "Ann" is not "ann". An empty owner counts as none and may show the
  // tab.
  for (const auto& [owner, sends] : {Case{"bo", false}, Case{"Ann", false}, Case{"ann", true},
                                     Case{"", true}, Case{std::nullopt, true}}) {
    auto shown = browser.start(cmd::chromium_show_tab(browser.ctx, handle, owner));
    if (sends) {
      sent = browser.next();
      EXPECT_EQ(sent["op"], "show");
      EXPECT_EQ(sent["tabId"], 5);
      browser.answer(sent, nullptr);
      EXPECT_EQ(shown.get(), Text("It's on screen.")) << owner.value_or("<none>");
    } else {
      // No request is read here: the refusal arrives without a reply from the extension.
      EXPECT_EQ(shown.get(), failed("That tab belongs to a different companion \u2014 list your "
                                    "own tabs and try again."))
          << *owner;
    }
  }

  auto closed = browser.start(cmd::chromium_close_tab(browser.ctx, handle));
  sent = browser.next();
  EXPECT_EQ(sent["op"], "close");
  browser.answer(sent, nullptr);
  EXPECT_EQ(closed.get(), Text("Closed."));
  EXPECT_TRUE(browser.tabs().empty());
  // The first close removed the handle, so a second one is refused without a request.
  EXPECT_EQ(browser.start(cmd::chromium_close_tab(browser.ctx, handle)).get(),
            failed(gone_sentence));
  EXPECT_EQ(browser.start(cmd::chromium_navigate(browser.ctx, "c-0", "https://x.test/")).get(),
            failed(gone_sentence));
}

TEST(ChromiumPages, ListReconcilesWithTheLiveTabsAndFiltersByOwner) {
  LinkedBrowser browser;
  // Tabs 1 and 3 belong to "ann" and tab 2 to no one, so the list below can show the owner filter
  // and the reconciling at once.
  const std::string first = browser.open("https://a.test/", 1, "ann");
  const std::string second = browser.open("https://b.test/", 2);
  browser.open("https://c.test/", 3, "ann");

  auto listed = browser.start(cmd::chromium_list_tabs(browser.ctx, "ann"));
  json sent = browser.next();
  EXPECT_EQ(sent.dump(), fmt::format(R"({{"id":{},"op":"list"}})", sent["id"].dump()));
  // Tab 9 takes over from tab 1, so the first handle lives on with the new address. Tab 3 is
  // missing and drops out, which leaves one of the owner's two tabs.
  browser.answer(sent, json::parse(R"([{"tabId":9,"replaces":1,"url":"https://a2.test/"},
                                       {"tabId":2,"url":"https://b.test/"}])"));
  auto tabs = listed.get();
  ASSERT_TRUE(tabs) << tabs.error();
  ASSERT_EQ(tabs->size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json(tabs->front()).dump(),
            R"({"handle":")" + first + R"(","url":"https://a2.test/"})");

  // A result that is no list leaves the registry as it was.
  for (const command::opt<std::string>& owner : {command::opt<std::string>{}, {""}}) {
    // This result is an object and no array, so both remaining tabs stay. No owner and an empty
    // owner alike list the tabs of everyone.
    listed = browser.start(cmd::chromium_list_tabs(browser.ctx, owner));
    browser.answer(browser.next(), {{"tabs", 0}});
    tabs = listed.get();
    ASSERT_TRUE(tabs) << tabs.error();
    ASSERT_EQ(tabs->size(), 2u);
    EXPECT_EQ((*tabs)[1].handle, second);
  }
}

TEST(ChromiumPages, CurrentPageNamesTheLinkedBrowserInItsSentences) {
  // The action rails alone: Edge needs no grant here.
  LinkedBrowser browser("edge", "", "");
  struct Case {
    json reply;  // the members after "id"
    command::Result<json> answer;
  };
  // The error text picks the answer: the unknown-command one becomes advice to update, the other
  // passes through as it is. An empty url or one that is not text means no page, while a missing
  // title just becomes empty.
  const std::vector<Case> cases = {
      {{{"ok", false}, {"error", "Unknown command: current"}},
       std::unexpected(std::string(
           "Reading the user's current tab needs the Olvy OS browser extension 1.1.2 or newer "
           "\u2014 ask them to paste the link instead (or update the extension at "
           "edge://extensions)."))},
      {{{"ok", false}, {"error", "Tabs cannot be queried right now."}},
       std::unexpected(std::string("Tabs cannot be queried right now."))},
      {{{"ok", true}, {"result", {{"url", ""}, {"title", "x"}}}},
       std::unexpected(std::string("Edge has no page open in front."))},
      {{{"ok", true}, {"result", {{"url", 5}}}},
       std::unexpected(std::string("Edge has no page open in front."))},
      {{{"ok", true}, {"result", {{"url", "https://a.test/"}}}},
       json{{"browser", "Edge"}, {"title", ""}, {"url", "https://a.test/"}}},
      {{{"ok", true}, {"result", {{"url", "https://a.test/"}, {"title", "A"}}}},
       json{{"browser", "Edge"}, {"title", "A"}, {"url", "https://a.test/"}}},
  };
  for (const auto& [reply, answer] : cases) {
    auto current = browser.start(cmd::chromium_current_page(browser.ctx));
    const json sent = browser.next();
    EXPECT_EQ(sent.dump(), fmt::format(R"({{"id":{},"op":"current"}})", sent["id"].dump()));
    // The helper sets the id on its own copy, so the table row stays as written and can be printed
    // below.
    browser.reply(sent, reply);
    EXPECT_EQ(current.get(), answer) << reply.dump();
  }

  // After STOP nothing is asked.
  ASSERT_TRUE(browser.host.call("local_panic_stop"));
  auto refused = browser.start(cmd::chromium_current_page(browser.ctx));
  // The expected text comes from the rails check itself, so the command has to hand that refusal
  // on unchanged.
  EXPECT_EQ(refused.get(), std::unexpected(act::act_rails_check(browser.host.app).error()));
}

TEST(ChromiumPages, WaitForLoadProbesUntilCompleteOrAnswersTheLastStateAtTheDeadline) {
  LinkedBrowser browser;
  const std::string handle = browser.open("https://a.test/", 4);
  const std::string loading = R"({"ready":"loading","title":"","url":"https://a.test/"})";
  const std::string interactive = R"({"ready":"interactive","title":"A","url":"https://a.test/"})";
  const std::string complete = R"({"ready":"complete","title":"A","url":"https://a.test/"})";

  // A failed probe before the deadline is tried again.
  auto waited = browser.start(cmd::chromium_wait_for_load(browser.ctx, handle));
  json sent = browser.next();
  EXPECT_EQ(sent["js"], std::string(browser_js::load_state()));
  EXPECT_EQ(sent["tabId"], 4);
  browser.refuse(sent, "Inspected target navigated or closed");
  // A state short of complete leads to another probe, just as the failure before it did.
  browser.answer(browser.next(), loading);
  browser.answer(browser.next(), complete);
  EXPECT_EQ(waited.get(), Text(complete));

  // A page that never completes: the last state once the deadline has passed.
  waited = browser.start(cmd::chromium_wait_for_load(browser.ctx, handle));
  browser.answer(browser.next(), loading);
  sent = browser.next();
  // Moved while the second probe is out, so the deadline has passed when its reply comes. That
  // state is then the answer and no third probe is sent. Moving the clock earlier could end the
  // wait after the first probe.
  browser.clock.advance(21s);
  browser.answer(sent, interactive);
  EXPECT_EQ(waited.get(), Text(interactive));

  // Every probe failing: the last failure.
  waited = browser.start(cmd::chromium_wait_for_load(browser.ctx, handle));
  browser.refuse(browser.next(), "first");
  sent = browser.next();
  browser.clock.advance(21s);
  // The later error replaces the first one, and with no state ever read the wait ends as a
  // failure.
  browser.refuse(sent, "last");
  EXPECT_EQ(waited.get(), failed("last"));
}

TEST(ChromiumElements, AClickThatDidNotReportOkFallsBackToATrustedClickAtTheProbedPoint) {
  LinkedBrowser browser;
  const std::string handle = browser.open("https://a.test/", 6);
  // The probe takes the same ref, selector and text as the click, and its reply gives the point to
  // press and the label to report.
  const std::string probe = rect_probe("e3", std::nullopt, "Go");
  struct Case {
    const char* name;
    bool native;
    std::string page_click;  // empty: no page click is expected
    std::string rect;        // empty: no probe is expected
    json trusted;            // x, y of the trusted click; null: none is expected
    Text answer;
  };
  const std::string clicked_ok = R"({"ok":true,"clicked":true,"tag":"button"})";
  // Only a Boolean true in ok ends the command at the page click; false, plain text and the string
  // "true" all lead to the probe. Native skips the page click. In the probe's reply, missing x and
  // y count as 0, a label that is not text becomes empty, and an error that is not text becomes
  // the general one. When the probe fails, nothing is clicked.
  const std::vector<Case> cases = {
      {"page click ok", false, clicked_ok, "", nullptr, Text(clicked_ok)},
      {"page click ok false", false, R"({"ok":false,"error":"no element matched"})",
       R"({"ok":true,"x":10,"y":20,"label":"Go"})", json{{"x", 10.0}, {"y", 20.0}},
       Text(R"({"clicked":"Go","ok":true,"via":"trusted click"})")},
      {"page click not json", false, "clicked", R"({"ok":true,"x":1.5,"y":2,"label":7})",
       json{{"x", 1.5}, {"y", 2.0}}, Text(R"({"clicked":"","ok":true,"via":"trusted click"})")},
      {"native", true, "", R"({"ok":true,"label":"Go"})", json{{"x", 0.0}, {"y", 0.0}},
       Text(R"({"clicked":"Go","ok":true,"via":"trusted click"})")},
      {"ok as text", false, R"({"ok":"true"})", R"({"ok":false,"error":"element is not visible"})",
       nullptr, failed("element is not visible")},
      {"probe without error", true, "", R"({"ok":false,"error":3})", nullptr,
       failed("no element matched")},
      {"probe not json", true, "", "<html>", nullptr,
       failed("Could not locate that element on the page.")},
  };
  for (const auto& c : cases) {
    auto clicked =
        browser.start(cmd::chromium_click(browser.ctx, handle, "e3", std::nullopt, "Go", c.native));
    // The steps come in a fixed order: page click, probe, trusted click. An empty field means that
    // its step must not happen; a stray request would fail a later comparison or leave get()
    // waiting for a reply.
    if (!c.page_click.empty()) {
      const json sent = browser.next();
      EXPECT_EQ(sent["js"], browser_js::click("e3", std::nullopt, "Go")) << c.name;
      browser.answer(sent, c.page_click);
    }
    if (!c.rect.empty()) {
      const json sent = browser.next();
      EXPECT_EQ(sent["js"], probe) << c.name;
      browser.answer(sent, c.rect);
    }
    if (!c.trusted.is_null()) {
      const json sent = browser.next();
      // Coordinates go out as floating-point numbers, so the probe's 10 is written as 10.0 here.
      EXPECT_EQ(sent.dump(),
                fmt::format(R"({{"id":{},"op":"trusted_click","tabId":6,"x":{},"y":{}}})",
                            sent["id"].dump(), c.trusted["x"].dump(), c.trusted["y"].dump()))
          << c.name;
      browser.answer(sent, nullptr);
    }
    EXPECT_EQ(clicked.get(), c.answer) << c.name;
  }

  // A relay failure of the page click is the answer: no probe, no trusted click.
  auto clicked =
      browser.start(cmd::chromium_click(browser.ctx, handle, std::nullopt, "#go", {}, {}));
  browser.refuse(browser.next(), "Script failed");
  EXPECT_EQ(clicked.get(), failed("Script failed"));
  // Requests arrive in order, so a console read that comes straight after the refusal shows that
  // neither a probe nor a trusted click was sent.
  auto after = browser.start(cmd::chromium_read_console(browser.ctx, handle));
  const json sent = browser.next();
  EXPECT_EQ(sent["js"], std::string(browser_js::console_read()));
  browser.answer(sent, "[]");
  EXPECT_EQ(after.get(), Text("[]"));
}

TEST(ChromiumElements, EachCommandRunsItsScriptInTheTabAndAnswersItsText) {
  LinkedBrowser browser;
  const std::string handle = browser.open("https://a.test/", 8);
  const auto& ctx = browser.ctx;
  struct Case {
    const char* name;
    // Holds a function and no started task, so the coroutine is made when its turn comes. The
    // captured ctx and handle outlive the loop.
    std::function<asio::awaitable<Text>()> command;
    std::string js;
  };
  // Some scripts carry limits that the command supplies itself: 15000 and 150 for reading, 30000
  // for evaluating and 20 for finding. The fields text is parsed and written again, which removes
  // its spaces.
  const std::vector<Case> cases = {
      {"fill, rewritten compactly",
       [&] { return cmd::chromium_fill(ctx, handle, R"( [ {"selector": "#a", "value": "x"} ] )"); },
       browser_js::fill_fields(R"([{"selector":"#a","value":"x"}])")},
      {"fill, empty list", [&] { return cmd::chromium_fill(ctx, handle, "[]"); },
       browser_js::fill_fields("[]")},
      {"select", [&] { return cmd::chromium_select(ctx, handle, std::nullopt, "#size", "L"); },
       browser_js::select_option(std::nullopt, "#size", "L")},
      {"scroll up", [&] { return cmd::chromium_scroll(ctx, handle, -600); },
       browser_js::scroll(-600)},
      {"read page", [&] { return cmd::chromium_read_page(ctx, handle); },
       browser_js::read_page(15000, 150)},
      {"dialog", [&] { return cmd::chromium_handle_dialog(ctx, handle, "dismiss", "no"); },
       browser_js::handle_dialog("dismiss", "no")},
      {"go back", [&] { return cmd::chromium_go_back(ctx, handle); },
       std::string(browser_js::go_back())},
      {"keys",
       [&] {
         // The list reaches the script as the text of a JSON array.
         return cmd::chromium_press_keys(ctx, handle, {"a", "Enter"});
       },
       browser_js::key_press(R"(["a","Enter"])")},
      {"hover",
       [&] { return cmd::chromium_hover(ctx, handle, std::nullopt, std::nullopt, "Menu"); },
       browser_js::hover(std::nullopt, std::nullopt, "Menu")},
      {"evaluate", [&] { return cmd::chromium_evaluate(ctx, handle, "document.title"); },
       browser_js::evaluate("document.title", 30000)},
      {"find", [&] { return cmd::chromium_find_element(ctx, handle, "sign in"); },
       browser_js::find_elements("sign in", 20)},
  };
  for (const auto& c : cases) {
    auto answered = browser.start(c.command());
    const json sent = browser.next();
    EXPECT_EQ(sent["op"], "eval") << c.name;
    EXPECT_EQ(sent["tabId"], 8) << c.name;
    EXPECT_EQ(sent["js"], c.js) << c.name;
    // Here ok is false in the page's text, while the relay's own reply succeeded. These commands
    // hand such text on as a success, unlike the click, which reads ok to decide on its fallback.
    browser.answer(sent, R"({"ok":false,"error":"the page's own"})");
    EXPECT_EQ(answered.get(), Text(R"({"ok":false,"error":"the page's own"})")) << c.name;
  }
}

TEST(ChromiumElements, TheViewportIsClampedResizedAndThenMeasured) {
  LinkedBrowser browser;
  const std::string handle = browser.open("https://a.test/", 2);
  struct Case {
    std::uint32_t width, height, sent_width, sent_height;
  };
  // Width is held to 320 through 3840 and height to 240 through 2400: 100 by 100 goes out as 320
  // by 240, 5000 by 5000 as 3840 by 2400, and 1280 by 800 unchanged.
  for (const auto& c :
       {Case{100, 100, 320, 240}, Case{5000, 5000, 3840, 2400}, Case{1280, 800, 1280, 800}}) {
    auto resized =
        browser.start(cmd::chromium_set_viewport(browser.ctx, handle, c.width, c.height));
    json sent = browser.next();
    EXPECT_EQ(sent.dump(),
              fmt::format(R"({{"height":{},"id":{},"op":"resize","tabId":2,"width":{}}})",
                          c.sent_height, sent["id"].dump(), c.sent_width));
    browser.answer(sent, nullptr);
    sent = browser.next();
    EXPECT_EQ(sent["js"], std::string(browser_js::viewport()));
    // Differs from every size sent above, so the answer has to come from the measuring script and
    // not from the request.
    const std::string measured = R"({"ok":true,"width":1264,"height":705})";
    browser.answer(sent, measured);
    EXPECT_EQ(resized.get(), Text(measured)) << c.width;
  }
  // A refused resize measures nothing.
  auto resized = browser.start(cmd::chromium_set_viewport(browser.ctx, handle, 800, 600));
  // No second read follows, because the refusal ends the command before it measures.
  browser.refuse(browser.next(), "Window is minimized");
  EXPECT_EQ(resized.get(), failed("Window is minimized"));
}

TEST(ChromiumElements, UnlinkedOrUnknownTabsFailAfterTheirOwnChecks) {
  LinkedBrowser browser;
  // Linked, but a handle the registry does not hold (a Safari one included).
  for (const char* handle : {"tab-1", "c-1"}) {
    // The link is up, so what fails is the lookup, and the extension is asked nothing.
    EXPECT_EQ(browser.start(cmd::chromium_read_page(browser.ctx, handle)).get(),
              failed(gone_sentence));
  }
  // The gate runs before the handle is looked up.
  ASSERT_TRUE(browser.host.call("local_panic_stop"));
  // The same unknown handle as above now gives the rails' refusal, which shows which check comes
  // first.
  EXPECT_EQ(browser.start(cmd::chromium_read_page(browser.ctx, "c-1")).get(),
            failed(act::act_rails_check(browser.host.app).error()));

  UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");
  TestHost unlinked;
  // The selector makes the arguments valid; without it the missing target would be reported in
  // place of the missing link.
  auto answer = unlinked.call("chromium_click", {{"handle", "c-1"}, {"selector", "#go"}});
  EXPECT_EQ(answer ? "<ok>" : answer.error(), not_linked_sentence);
  answer = unlinked.call("chromium_list_tabs");
  EXPECT_EQ(answer ? "<ok>" : answer.error(), not_linked_sentence);
}

TEST(ChromiumElements, MalformedArgumentsAreRefusedBeforeTheRelayStarts) {
  UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");
  TestHost host;
  struct Case {
    const char* command;
    json args;
    std::string refusal;
  };
  const std::string click = "Give an element ref, a selector, or the visible text to click.";
  const std::string fields = "fields must be a JSON array of {selector, value}.";
  // No extension is linked and c-1 is unknown, so a refusal listed here has to come from the
  // argument check, ahead of both. Native is no target by itself, and a null selector counts as
  // absent. Fields must parse and be an array: {} parses but is an object, and [1, does not parse.
  // The action is compared exactly, so "Accept" fails.
  const std::vector<Case> cases = {
      {"chromium_click", {{"handle", "c-1"}, {"native", true}}, click},
      {"chromium_click", {{"handle", "c-1"}, {"selector", nullptr}}, click},
      {"chromium_fill", {{"handle", "c-1"}, {"fields", "{}"}}, fields},
      {"chromium_fill", {{"handle", "c-1"}, {"fields", "[1,"}}, fields},
      {"chromium_fill",
       {{"handle", "c-1"}, {"fields", R"({"selector":"#a","value":"x"})"}},
       fields},
      {"chromium_select",
       {{"handle", "c-1"}, {"value", "L"}},
       "Give an element ref or a selector for the dropdown."},
      {"chromium_handle_dialog",
       {{"handle", "c-1"}, {"action", "Accept"}},
       "action must be \"accept\" or \"dismiss\"."},
      {"chromium_press_keys",
       {{"handle", "c-1"}, {"keys", json::array()}},
       "Give at least one key to press."},
      {"chromium_hover",
       {{"handle", "c-1"}},
       "Give an element ref, a selector, or the visible text to hover over."},
      {"chromium_evaluate",
       {{"handle", "c-1"}, {"script", "document.cookie"}},
       "Refused: that script touches cookies. Reading or writing cookies and site storage is "
       "off-limits (a hostile page could exfiltrate the user's live sessions). Read the page "
       "instead \u2014 it shows whether the user is signed in."},
  };
  for (const auto& c : cases) {
    auto answer = host.call(c.command, c.args);
    EXPECT_EQ(answer ? "<ok>" : answer.error(), c.refusal) << c.command << " " << c.args.dump();
  }
  // Checked once after all the calls, which is enough because nothing in the loop stops a relay
  // that one of them had started.
  EXPECT_FALSE(relay_server(host.app).serving);
  EXPECT_EQ(relay_server(host.app).port, 0);
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
