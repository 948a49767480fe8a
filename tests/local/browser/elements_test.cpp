/*
 * Sends the Safari element commands through the command dispatcher to a simulated Safari and
 * checks both the answers and what was done to reach them. Each test gives a page a list of
 * scripted answers, and ShopHost builds a host around it, grants Safari, opens the page and keeps
 * its handle. The commands then run on a manual clock, and the journal shows the scripts that were
 * run and the native presses that were made. ShopHost clears the journal after its own setup, so
 * counts cover the tested commands alone.
 */
#include "local/browser/elements.hpp"

#include <gtest/gtest.h>

#include "local/consent/app_grants.hpp"
#include "local/consent/signature.hpp"
#include "platform/sim/scenario.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// The Safari element commands through the dispatcher, on a simulated Safari
// whose page answers the element scripts from its scenario.
namespace olvy_os::local::browser {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;

// The markers below are pieces of script text. The simulated page uses them to tell one element
// script from another, so a change to that text in the scripts under test has to be followed here.
const std::string page_url = "https://shop.test/";
const std::string probe_marker = "popups:";
const std::string click_marker = "el.click();";
const std::string described_marker = "answer.ok = true;";
const std::string fill_marker = "JSON.stringify(results)";

// Only the page's scripts are laid over the default scenario; the rest, such as Safari's
// accessibility tree, stays as the default has it. If the change is rejected, the failure is
// recorded and an empty scenario is returned.
platform::Scenario with_page(const json& scripts) {
  json changes = {{"safari", {{"pages", {{page_url, {{"scripts", scripts}}}}}}}};
  auto changed = platform::apply_to_scenario(platform::default_scenario(), changes);
  EXPECT_TRUE(changed.has_value()) << changed.error();
  return changed.value_or(platform::Scenario{});
}

// The answers form a sequence: two different probe answers let the page look changed between the
// first probe and the second.
json script(const std::string& holds, std::vector<std::string> answers) {
  return {{"holds", holds}, {"answers", answers}};
}

class ShopHost {
 public:
  // The grant comes before the first command, so that opening the page passes the consent check.
  // Failures are recorded with EXPECT since ASSERT cannot be used in a constructor, and the handle
  // is then empty.
  explicit ShopHost(const json& scripts) : host(with_page(scripts), clock) {
    consent::CodesignVerifier verifier(host.machine.processes);
    auto granted = consent::grant_app(verifier, "com.apple.Safari", "Safari", clock.system_now());
    EXPECT_TRUE(granted.has_value()) << granted.error().message;
    clock.advance(1s);
    auto opened = host.call("browser_open_page", {{"url", page_url}, {"background", true}});
    EXPECT_TRUE(opened.has_value()) << opened.error();
    handle = opened ? (*opened)["handle"].get<std::string>() : "";
    host.mac->journal().clear();
    // Queued work is run before the count is taken, so events caused by the setup do not show up
    // later in events().
    host.shell.run_pending();
    seen_events = host.shell.emitted().size();
  }

  // A second later than the last call, so the gate's rate limit never refuses.
  command::CommandResult call(const std::string& name, json args = json::object()) {
    clock.advance(1s);
    return host.call(name, std::move(args));
  }
  command::CommandResult on_tab(const std::string& name, json args = json::object()) {
    // This overwrites a handle given by the caller; a test that needs another handle uses call()
    // instead.
    args["handle"] = handle;
    return call(name, std::move(args));
  }

  std::string text_of(const command::CommandResult& answer) {
    EXPECT_TRUE(answer.has_value()) << answer.error();
    return answer ? answer->get<std::string>() : "";
  }

  // Each entry goes through text into the plain json type, so the tests can compare it with the
  // values they build themselves.
  std::vector<json> journal(const std::string& kind) {
    std::vector<json> out;
    for (const auto& entry : host.mac->journal().entries_of_kind(kind))
      out.push_back(json::parse(entry.dump()));
    return out;
  }

  // The names of the events emitted since the host was made ready.
  std::vector<std::string> events() {
    host.shell.run_pending();
    std::vector<std::string> out;
    auto all = host.shell.emitted();
    for (std::size_t i = seen_events; i < all.size(); ++i) out.push_back(all[i].event);
    return out;
  }

  // Members are built in the order they are declared: the clock must exist before the host that is
  // constructed with it, and the folders are also in place before the host and outlive it.
  platform::ManualClock clock;
  UserFolders folders;
  TestHost host;
  std::string handle;
  std::size_t seen_events = 0;
};

const std::string same_probe = R"({"url":"https://shop.test/","len":10})";
const std::string other_probe = R"({"url":"https://shop.test/","len":12})";

// The element description that a page script returns, used both for a page click and for the
// describing step of a native one.
std::string clicked(const std::string& label) {
  return json{{"ok", true}, {"label", label}, {"tag", "button"}, {"role", ""}, {"type", ""}}.dump();
}

// The command probes the page before and after the page click. Equal probes mean the click did
// nothing, so the element is pressed natively by its label. A length of 10 and then 12 means the
// page reacted, and a second press would act twice. "Back" has no match in the accessibility tree,
// so the equal probes end in an error there.
TEST(SafariClick, ComparesTheProbesAndPressesNativelyOnlyWhenNothingChanged) {
  struct Case {
    const char* label;
    std::vector<std::string> probes;
    std::string click_label;
    std::string answer;  // "!" prefix: an error
    bool pressed;
  };
  const Case cases[] = {
      {"unchanged page",
       {same_probe, same_probe},
       "Sign in",
       "Clicked \"Sign in\" natively (page click had no effect).",
       true},
      {"changed page",
       {same_probe, other_probe},
       "Sign in",
       "Clicked \"Sign in\" via page.",
       false},
      {"unchanged, nothing to press",
       {same_probe, same_probe},
       "Back",
       "!The page click on \"Back\" had no effect, and the native press could not be made: "
       "Nothing named \"Back\" is pressable in Safari's accessibility tree.",
       false},
  };
  for (const auto& c : cases) {
    ShopHost shop(json::array(
        {script(click_marker, {clicked(c.click_label)}), script(probe_marker, c.probes)}));
    const auto start = shop.clock.steady_now();
    auto answer = shop.on_tab("browser_click", {{"text", c.click_label}});
    if (c.answer.starts_with("!")) {
      ASSERT_FALSE(answer.has_value()) << c.label;
      EXPECT_EQ(answer.error(), c.answer.substr(1)) << c.label;
    } else {
      EXPECT_EQ(shop.text_of(answer), c.answer) << c.label;
    }
    // One second comes from on_tab; the other 400 ms must pass on the manual clock during the
    // click itself.
    EXPECT_GE(shop.clock.steady_now() - start, 1s + 400ms) << c.label;
    EXPECT_EQ(shop.journal("ax_action").size(), c.pressed ? 1u : 0u) << c.label;
    const auto runs = shop.journal("osascript");
    // The tab count, then probe, click and probe.
    EXPECT_EQ(runs.size(), 4u) << c.label;
  }
}

// The page script's own failure is handed back as it stands, as a successful command result
// holding the JSON text. No native press follows.
TEST(SafariClick, PassesAFailedPageClickThroughWithoutComparing) {
  const std::string missed = R"({"ok":false,"error":"No element matches."})";
  ShopHost shop(json::array({script(click_marker, {missed}), script(probe_marker, {same_probe})}));
  EXPECT_EQ(shop.text_of(shop.on_tab("browser_click", {{"selector", "#nope"}})), missed);
  EXPECT_TRUE(shop.journal("ax_action").empty());
}

// With native set, the page only describes the element and the press uses the label from that
// description. Without a readable description there is no label to press, and the command fails.
TEST(SafariClick, NativeClickDescribesThenPresses) {
  ShopHost shop(json::array({script(described_marker, {clicked("Sign in")})}));
  EXPECT_EQ(shop.text_of(shop.on_tab("browser_click", {{"text", "Sign in"}, {"native", true}})),
            "Clicked \"Sign in\" natively (a trusted press was asked for).");
  EXPECT_EQ(shop.journal("ax_action").size(), 1u);

  ShopHost garbled(json::array({script(described_marker, {"not json"})}));
  EXPECT_EQ(garbled.on_tab("browser_click", {{"text", "Sign in"}, {"native", true}}).error(),
            "Safari returned no element description.");
}

// The calls go straight to the host, because on_tab would advance the clock by a second each time
// and hide a used slot. Four refused calls come first: three clicks without a target and one
// script that is refused in spite of the spaces around its dot. Three real clicks must then still
// pass; only their success is checked, not whether they ended by page or by press.
TEST(SafariClick, RefusalsTakeNoRateSlot) {
  ShopHost shop(json::array({script(click_marker, {clicked("Sign in")}),
                             script(probe_marker, {same_probe, other_probe})}));
  shop.clock.advance(1s);
  for (int i = 0; i < 3; ++i) {
    auto refused = shop.host.call("browser_click", {{"handle", shop.handle}});
    EXPECT_EQ(refused.error(), "Give an element ref, a selector, or the visible text to click.");
  }
  auto evaluated = shop.host.call("browser_evaluate",
                                  {{"handle", shop.handle}, {"script", "document . cookie"}});
  ASSERT_FALSE(evaluated.has_value());
  EXPECT_TRUE(evaluated.error().starts_with("Refused: that script touches cookies. "))
      << evaluated.error();
  // Within the same second: three real commands still pass the gate.
  for (int i = 0; i < 3; ++i) {
    auto answer = shop.host.call("browser_click", {{"handle", shop.handle}, {"text", "Sign in"}});
    EXPECT_TRUE(answer.has_value()) << i << ": " << answer.error();
  }
  for (const auto& event : shop.events()) EXPECT_NE(event, "olvy-grant-request");
}

// The checks run on the arguments alone, so no script may reach Safari, not even the one that
// counts tabs. A single object and broken JSON get the same message for fields, and the action is
// compared with its letter case: "Accept" is refused.
TEST(SafariElements, RefuseMalformedArgumentsBeforeTheGate) {
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"browser_fill",
       {{"fields", R"({"selector":"#a","value":"b"})"}},
       "fields must be a JSON array of {selector, value}."},
      {"browser_fill", {{"fields", "[oops"}}, "fields must be a JSON array of {selector, value}."},
      {"browser_select", {{"value", "x"}}, "Give an element ref or a selector for the dropdown."},
      {"browser_hover", json::object(),
       "Give an element ref, a selector, or the visible text to hover over."},
      {"browser_handle_dialog",
       {{"action", "Accept"}},
       "action must be \"accept\" or \"dismiss\"."},
      {"browser_press_keys", {{"keys", json::array()}}, "Give at least one key to press."},
      // A key that is not UTF-8 cannot be written into the key-press script.
      {"browser_press_keys", {{"keys", {"Enter", "\xff"}}}, "Bad key list."},
  };
  ShopHost shop(json::array());
  for (const auto& c : cases) {
    auto answer = shop.on_tab(c.command, c.args);
    ASSERT_FALSE(answer.has_value()) << c.command;
    EXPECT_EQ(answer.error(), c.error) << c.command;
  }
  EXPECT_TRUE(shop.journal("osascript").empty());
}

TEST(SafariElements, PassThePageScriptsTextUnchanged) {
  // The keys are deliberately out of order. Parsing this text and writing it again would put
  // "alpha" first, so equality shows that it was passed on untouched.
  const std::string said = R"({"ok":true,"zeta":1,"alpha":[2]})";
  ShopHost shop(json::array({script("", {said})}));
  const std::pair<const char*, json> calls[] = {
      {"browser_select", {{"selector", "#size"}, {"value", "M"}}},
      {"browser_hover", {{"text", "Menu"}}},
      {"browser_scroll", {{"dy", -300}}},
      {"browser_handle_dialog", {{"action", "dismiss"}}},
      {"browser_press_keys", {{"keys", {"Enter", "Tab"}}}},
      {"browser_evaluate", {{"script", "1 + 1"}}},
      {"browser_find_element", {{"query", ""}}},
      {"browser_read_page", json::object()},
      {"browser_read_console", json::object()},
  };
  for (const auto& [name, args] : calls)
    EXPECT_EQ(shop.text_of(shop.on_tab(name, args)), said) << name;
}

TEST(SafariElements, AnUnknownHandleIsRefusedAfterTheGate) {
  ShopHost shop(json::array({script("", {"{}"})}));
  // call() is used because on_tab would replace this handle with the valid one.
  auto answer = shop.call("browser_read_page", {{"handle", "tab-nothing"}});
  EXPECT_EQ(answer.error(), "That tab is gone (or was never ours). List tabs and try again.");
}

// The width of 100 is raised to 320 and the height of 5000 lowered to 2400. The script adds both
// to the current left and top edges, so the window grows or shrinks from that corner.
TEST(SafariViewport, ClampsAndKeepsTheTopLeftCorner) {
  ShopHost shop(json::array({script("window.innerWidth", {R"({"ok":true,"width":320})"})}));
  EXPECT_EQ(shop.text_of(shop.on_tab("browser_set_viewport", {{"width", 100}, {"height", 5000}})),
            R"({"ok":true,"width":320})");
  std::string bounds;
  for (const auto& run : shop.journal("osascript")) {
    auto text = run["script"].get<std::string>();
    // Resizing is one of several scripts in the journal; this text picks out the one that works on
    // the bounds.
    if (text.contains("set b to bounds")) bounds = text;
  }
  EXPECT_TRUE(bounds.contains("(item 1 of b) + 320")) << bounds;
  EXPECT_TRUE(bounds.contains("(item 2 of b) + 2400")) << bounds;
  // The scenario is kept in a local because window is a reference into it.
  const auto scenario = shop.host.mac->scenario();
  const auto& window = scenario.safari.windows.front();
  // The bounds are left, top, right and bottom, so width and height are differences.
  EXPECT_EQ(window.bounds[2] - window.bounds[0], 320);
  EXPECT_EQ(window.bounds[3] - window.bounds[1], 2400);
}

// Row 0 wants to be checked but does not report it, so it is pressed natively and its result
// updated. Row 1 already has the wanted state and stays. Row 2 needs a press too, but its label is
// not in the accessibility tree, so it gets an error. Row 3 is no toggle and stays as it is,
// although its label could be pressed.
TEST(SafariFill, RepressesBouncedToggleRowsAndRewritesRowsSorted) {
  const json rows = json::parse(R"([
    {"ok":true,"kind":"checkbox","want":true,"label":"Sign in","tag":"input"},
    {"ok":true,"kind":"checkbox","want":true,"checked":true,"label":"Kept"},
    {"ok":false,"kind":"radio","want":true,"checked":false,"label":"Nowhere"},
    {"ok":true,"kind":"contenteditable","want":true,"label":"Sign in"}
  ])");
  ShopHost shop(json::array({script(fill_marker, {rows.dump()})}));
  auto answer = shop.text_of(
      shop.on_tab("browser_fill", {{"fields", R"([ {"value": "x", "selector": "#a"} ])"}}));
  auto filled = json::parse(answer);
  ASSERT_EQ(filled.size(), 4u) << answer;
  EXPECT_EQ(filled[0]["ok"], true);
  EXPECT_EQ(filled[0]["checked"], true);
  EXPECT_EQ(filled[0]["note"],
            "pressed \"Sign in\" natively — the page ignored the scripted change");
  EXPECT_EQ(filled[1], rows[1]);
  EXPECT_EQ(filled[2]["ok"], false);
  EXPECT_EQ(filled[2]["error"],
            "the page ignored the scripted change and the native press could not be made: Nothing "
            "named \"Nowhere\" is pressable in Safari's accessibility tree.");
  EXPECT_EQ(filled[3], rows[3]);
  EXPECT_EQ(answer, filled.dump());  // compact, keys sorted
  // Only row 0 ends in a press; the failed attempt for row 2 leaves no entry.
  EXPECT_EQ(shop.journal("ax_action").size(), 1u);
  // The caller's fields reach the page only as the parsed array, written again.
  std::string sent;
  for (const auto& run : shop.journal("osascript")) {
    // Page scripts travel in the "argument" field, which not every run has, so its type is checked
    // before it is read.
    if (run["argument"].is_string() && run["argument"].get<std::string>().contains(fill_marker))
      sent = run["argument"].get<std::string>();
  }
  // The input had spaces and "value" first. The compact text with "selector" first shows that it
  // was parsed and written anew, not pasted into the script.
  EXPECT_TRUE(sent.contains(R"([{"selector":"#a","value":"x"}])")) << sent.substr(0, 200);
}

}  // namespace
}  // namespace olvy_os::local::browser
