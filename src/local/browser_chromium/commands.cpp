/*
 * Carries out the browser commands by sending ops, or page scripts through eval, to the extension
 * behind the relay. An acting command starts the relay, passes the gate with a label for what it
 * is about to do, turns the caller's handle into a tab id and then sends its request; tab_for
 * bundles those first steps, and run_script adds a single page script to them. Listing tabs and
 * reading the current page act on no handle and check the link themselves. The relay's tab list is
 * the shared state: opening adds an entry, navigating, closing and listing update it, and it is
 * changed only after the extension has answered.
 */
#include "local/browser_chromium/commands.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/driving.hpp"
#include "local/browser_chromium/requests.hpp"
#include "local/browser_js/actions.hpp"
#include "local/browser_js/eval_guard.hpp"
#include "local/browser_js/evaluate.hpp"
#include "local/browser_js/reading.hpp"
#include "local/browser_js/snippets.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::browser_chromium::commands {
namespace {

using command::Result;
using nlohmann::json;

// Wraps a fixed sentence as a failed Result, so a coroutine can return it directly.
Result<std::string> refusal(std::string_view text) {
  return std::unexpected(std::string(text));
}

// The view borrows the caller's string, so the optional must outlive its use. The commands pass
// their own parameters, which live in the coroutine frame.
std::optional<std::string_view> view(const command::opt<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// The start of every acting command on one tab: the relay, the gate with the
// command's label, then the handle's tab id.
asio::awaitable<Result<std::int64_t>> tab_for(const command::App& app, std::string label,
                                              std::string_view handle) {
  // The handle is a view used after two awaits, so the caller has to keep its string alive until
  // this coroutine finishes.
  if (auto started = co_await ensure_relay(app); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  if (auto gate = co_await chromium_rails(app, std::move(label)); !gate) {
    co_return std::unexpected(std::move(gate.error()));
  }
  // Resolved last, after both waits, so the lookup uses the tab list as it stands once the gate
  // has let the command through.
  co_return resolve(app, handle);
}

// One page script in the tab behind the handle, after the relay, gate and handle.
asio::awaitable<Result<std::string>> run_script(const command::App& app, std::string label,
                                                std::string handle, std::string script) {
  // handle is taken by value and stays in this frame, which keeps the view given to tab_for valid
  // across its awaits.
  auto tab = co_await tab_for(app, std::move(label), handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  co_return co_await eval(app, *tab, std::move(script));
}

// Picks the address by browser, for use in the advice to update the extension. A value outside the
// listed kinds also ends at the Chrome address.
std::string_view extensions_page(BrowserKind kind) {
  switch (kind) {
    case BrowserKind::edge:
      return "edge://extensions";
    case BrowserKind::brave:
      return "brave://extensions";
    case BrowserKind::arc:
      return "arc://extensions";
    case BrowserKind::opera:
      return "opera://extensions";
    case BrowserKind::chrome:
      break;
  }
  return "chrome://extensions";
}

// A snapshot only: the link can drop right after this returns, so the request that follows must
// still handle its own failure.
bool linked(const command::App& app) {
  return relay(app)->sender.has_value();
}

// Suspends the coroutine on a timer of its own executor, leaving the thread free for other work
// during the wait.
asio::awaitable<void> pause(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

// A missing key, a value that is not a string and a non-object all read as empty text, so
// {"url":null} and {} give the same result. Callers cannot tell these from a string that was
// really empty.
std::string text_member(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An op for the extension; its request id is added when it is sent. Built
// outside the coroutines, whose braced lists of literals GCC mishandles.
json op(std::string_view name, std::optional<std::int64_t> tab = std::nullopt) {
  // op("show", 7) becomes {"op":"show","tabId":7}. Without a tab the tabId key is left out
  // entirely rather than sent as null.
  json message = json::object();
  message["op"] = name;
  if (tab) message["tabId"] = *tab;
  return message;
}

// {"clicked":L,"ok":true,"via":"trusted click"}: the keys in ascending order.
std::string trusted_click_answer(const std::string& label) {
  // dump throws on text that is not valid UTF-8. The label passed in comes from an answer the JSON
  // parser has accepted, and that parser checks the encoding.
  return json{{"clicked", label}, {"ok", true}, {"via", "trusted click"}}.dump();
}

json current_page(std::string_view browser, const std::string& title, const std::string& url) {
  return json{{"browser", browser}, {"title", title}, {"url", url}};
}

// Whether a script's answer has "ok" as the boolean true.
bool says_ok(const json& answer) {
  // A discarded parse result is not an object, so unparsable answers count as not ok without a
  // separate test. The string "true" and the number 1 do not count either.
  if (!answer.is_object()) return false;
  auto ok = answer.find("ok");
  return ok != answer.end() && ok->is_boolean() && ok->get<bool>();
}

// Integers are converted, so 120 reads as 120.0; a missing or non-numeric member reads as 0.0.
double number_member(const json& object, const char* key) {
  if (!object.is_object()) return 0.0;
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

command::Result<RelayStatus> chromium_status(const command::CommandContext& ctx) {
  // The qualified name selects the relay's function that takes the app, not this one. The status
  // is read without starting the relay or asking the gate.
  return browser_chromium::chromium_status(ctx.app);
}

asio::awaitable<command::Result<std::string>> chromium_pairing_code(
    const command::CommandContext& ctx) {
  // The other commands use ensure_relay only to see whether it failed; here the string it answers
  // with is the result itself.
  co_return co_await ensure_relay(ctx.app);
}

asio::awaitable<Result<OpenResult>> chromium_open_page(const command::CommandContext& ctx,
                                                       std::string url, bool background,
                                                       command::opt<std::string> owner) {
  const auto& app = ctx.app;
  // The steps of tab_for are written out here because there is no handle to resolve until the
  // browser has opened the tab.
  if (auto started = co_await ensure_relay(app); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  if (auto gate = co_await chromium_rails(app, "Opening " + url); !gate) {
    co_return std::unexpected(std::move(gate.error()));
  }
  if (auto checked = check_url(url); !checked) co_return std::unexpected(checked.error());
  // No owner is stored as an empty string, and the same text goes to the extension and into the
  // tab entry.
  std::string owner_text = owner.value_or("");
  json open = op("open");
  open["url"] = url;
  // The extension is told the opposite of the parameter: background true is sent as foreground
  // false.
  open["foreground"] = !background;
  open["owner"] = owner_text;
  auto opened = co_await request(app, std::move(open));
  if (!opened) co_return std::unexpected(std::move(opened.error()));
  const auto tab_id = int64_member(*opened, "tabId");
  // Without a tab id a handle could never lead back to the tab, so nothing is recorded and the
  // command fails.
  if (!tab_id) co_return std::unexpected(std::string("The browser did not report a tab."));
  std::string handle = new_handle(app);
  // handle and url are copied because the result below still needs them. owner_text is moved, this
  // being its last use.
  relay(app)->tabs.push_back(TabEntry{handle, url, std::move(owner_text), *tab_id});
  std::string result = "Opened " + url +
                       std::string(background ? std::string_view(" in the background")
                                              : std::string_view(" \u2014 front and center"));
  co_return OpenResult{std::move(handle), std::move(result)};
}

asio::awaitable<Result<std::string>> chromium_navigate(const command::CommandContext& ctx,
                                                       std::string handle, std::string url) {
  const auto& app = ctx.app;
  if (auto started = co_await ensure_relay(app); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  if (auto gate = co_await chromium_rails(app, "Going to " + url); !gate) {
    co_return std::unexpected(std::move(gate.error()));
  }
  // Checked before the handle is resolved and before any request, so a rejected address leaves
  // both the tab and its stored entry as they were.
  if (auto checked = check_url(url); !checked) co_return std::unexpected(checked.error());
  auto tab = resolve(app, handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  json navigate = op("navigate", *tab);
  navigate["url"] = url;
  auto sent = co_await request(app, std::move(navigate));
  if (!sent) co_return std::unexpected(std::move(sent.error()));
  {
    // The entry is searched for again because the list may have changed while the request was
    // awaited; if it has gone, there is nothing to update. The block gives up the relay state
    // before the coroutine returns.
    auto locked = relay(app);
    auto it = std::find_if(locked->tabs.begin(), locked->tabs.end(),
                           [&](const TabEntry& entry) { return entry.handle == handle; });
    if (it != locked->tabs.end()) it->url = url;
  }
  // Says that the request was accepted, not that the page has loaded; chromium_wait_for_load is
  // the command that polls for that.
  co_return std::string("Navigating.");
}

asio::awaitable<Result<std::string>> chromium_wait_for_load(const command::CommandContext& ctx,
                                                            std::string handle) {
  const auto& app = ctx.app;
  auto tab = co_await tab_for(app, "Waiting for a page", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  auto& server = relay_server(app);
  auto& clock = app.machine().clock;
  // The deadline is fixed once, after the relay and gate steps, so time spent on those does not
  // use up the loading time. The pause between probes is read afresh on each round.
  const auto deadline = clock.steady_now() + server.load_deadline.load();
  for (;;) {
    // A failed probe does not end the wait; it is retried like an unfinished page. If the deadline
    // passes first, the last probe is returned as it is, whether a state or an error. Even a
    // deadline of zero allows one probe.
    auto probe = co_await eval(app, *tab, std::string(browser_js::load_state()));
    // The quotes are part of the search, so a value such as "incomplete" does not match.
    if (probe && probe->find("\"complete\"") != std::string::npos) co_return probe;
    // Tested only once a probe is back: the last state seen is the answer.
    if (clock.steady_now() >= deadline) co_return probe;
    co_await pause(server.load_pause.load());
  }
}

asio::awaitable<Result<std::string>> chromium_go_back(const command::CommandContext& ctx,
                                                      std::string handle) {
  co_return co_await run_script(ctx.app, "Going back", std::move(handle),
                                std::string(browser_js::go_back()));
}

asio::awaitable<Result<std::string>> chromium_show_tab(const command::CommandContext& ctx,
                                                       std::string handle,
                                                       command::opt<std::string> owner) {
  const auto& app = ctx.app;
  auto tab = co_await tab_for(app, "Showing a page", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  // Tested before the request, so a refused call brings nothing to the front. A missing or empty
  // owner skips the test; owner "a" asking for a tab recorded under "b" is refused.
  if (owner && !owner->empty() && owner_of(app, handle) != *owner) {
    co_return refusal(
        "That tab belongs to a different companion \u2014 list your own tabs and try again.");
  }
  auto shown = co_await request(app, op("show", *tab));
  if (!shown) co_return std::unexpected(std::move(shown.error()));
  co_return std::string("It's on screen.");
}

asio::awaitable<Result<std::string>> chromium_close_tab(const command::CommandContext& ctx,
                                                        std::string handle) {
  const auto& app = ctx.app;
  auto tab = co_await tab_for(app, "Closing a tab", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  auto closed = co_await request(app, op("close", *tab));
  if (!closed) co_return std::unexpected(std::move(closed.error()));
  // Removed only once the extension has confirmed, so after a failed close the handle still has
  // its entry and the command can be repeated. Erasing by handle also copes with an entry that
  // went away during the request.
  std::erase_if(relay(app)->tabs, [&](const TabEntry& entry) { return entry.handle == handle; });
  co_return std::string("Closed.");
}

asio::awaitable<Result<std::vector<TabEntry>>> chromium_list_tabs(
    const command::CommandContext& ctx, command::opt<std::string> owner) {
  const auto& app = ctx.app;
  if (auto started = co_await ensure_relay(app); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  // Checked up front so that an unlinked browser gives the sentence about linking without a
  // request being tried.
  if (!linked(app)) co_return std::unexpected(std::string(not_linked_sentence));
  auto live = co_await request(app, op("list"));
  if (!live) co_return std::unexpected(std::move(live.error()));
  // Taken after the request rather than before it, so the relay state is not held across an await.
  // It then stays held while the list is reconciled and copied, so the two see the same entries.
  auto locked = relay(app);
  // An answer that is not an array leaves the stored list alone, and the tabs known so far are
  // returned.
  if (live->is_array()) reconcile(*locked, *live);
  std::vector<TabEntry> tabs;
  for (const auto& entry : locked->tabs) {
    // A missing or empty owner selects every tab; otherwise the owner must match exactly.
    if (!owner || owner->empty() || entry.owner == *owner) tabs.push_back(entry);
  }
  co_return tabs;
}

asio::awaitable<Result<json>> chromium_current_page(const command::CommandContext& ctx) {
  const auto& app = ctx.app;
  if (auto started = co_await ensure_relay(app); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  if (!linked(app)) co_return std::unexpected(std::string(not_linked_sentence));
  // The check runs on the blocking pool so that it cannot hold up the runtime's thread. Capturing
  // app by reference works because this coroutine waits for the result before going on.
  auto rails = co_await app.runtime().run_blocking([&app]() -> Result<void> {
    try {
      return act::act_rails_check(app);
    } catch (const std::exception&) {
      // An exception becomes a refusal, so a gate that failed to give an answer is treated as a no
      // and the page is not read.
      return std::unexpected(std::string("The action gate did not finish."));
    }
  });
  if (!rails) co_return std::unexpected(std::move(rails.error()));
  const BrowserKind kind = relay(app)->browser;
  auto current = co_await request(app, op("current"));
  if (!current) {
    // An extension that does not know this op is recognised by its error text. That case gets
    // advice on updating, with the extensions address of the linked browser; other errors pass
    // through unchanged.
    if (current.error().find("Unknown command") != std::string::npos) {
      co_return std::unexpected(fmt::format(
          "Reading the user's current tab needs the Olvy OS browser extension 1.1.2 or newer "
          "\u2014 ask them to paste the link instead (or update the extension at {}).",
          extensions_page(kind)));
    }
    co_return std::unexpected(std::move(current.error()));
  }
  std::string url = text_member(*current, "url");
  // Covers a missing url as well as an empty one, since text_member gives empty text for both. A
  // missing title is no failure and is returned empty.
  if (url.empty()) {
    co_return std::unexpected(fmt::format("{} has no page open in front.", display_name(kind)));
  }
  co_return current_page(display_name(kind), text_member(*current, "title"), url);
}

asio::awaitable<Result<std::string>> chromium_click(
    const command::CommandContext& ctx, std::string handle, command::opt<std::string> element_ref,
    command::opt<std::string> selector, command::opt<std::string> text, command::opt<bool> native) {
  // Refused before the relay or the gate is involved, so a call that names no target has no effect
  // on the browser.
  if (!element_ref && !selector && !text) {
    co_return refusal("Give an element ref, a selector, or the visible text to click.");
  }
  const auto& app = ctx.app;
  auto tab = co_await tab_for(app, "Clicking on a page", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  // By default the page script clicks first, and the trusted click is used only if that answer
  // does not say ok. With native true the script is skipped, so the element is not clicked twice.
  if (!native.value_or(false)) {
    auto clicked =
        co_await eval(app, *tab, browser_js::click(view(element_ref), view(selector), view(text)));
    // A script that could not be run at all ends the command; only an answer that came back can
    // lead on to the trusted click.
    if (!clicked) co_return clicked;
    // Only an answer that says it clicked is kept; any other is dropped for
    // the trusted click, its error text with it.
    const json answer = json::parse(*clicked, nullptr, false);
    if (says_ok(answer)) co_return clicked;
  }
  // The probe gets the same three ways of naming the element as the script click, and it answers
  // with the point to click and a label.
  auto probed = co_await eval(app, *tab, rect_probe(view(element_ref), view(selector), view(text)));
  if (!probed) co_return probed;
  const json rect = json::parse(*probed, nullptr, false);
  if (rect.is_discarded()) co_return refusal("Could not locate that element on the page.");
  if (!says_ok(rect)) {
    // A non-object takes end() here, so it falls to the general sentence.
    // {"ok":false,"error":"hidden"} reports "hidden", while [] reports "no element matched".
    auto error = rect.is_object() ? rect.find("error") : rect.end();
    co_return std::unexpected(error != rect.end() && error->is_string()
                                  ? error->get<std::string>()
                                  : std::string("no element matched"));
  }
  // A probe of {"ok":true,"x":120,"y":48,"label":"Save"} sends x 120.0 and y 48.0 with the tab id,
  // and "Save" becomes the clicked label in the answer.
  json click = op("trusted_click", *tab);
  click["x"] = number_member(rect, "x");
  click["y"] = number_member(rect, "y");
  auto delivered = co_await request(app, std::move(click));
  if (!delivered) co_return std::unexpected(std::move(delivered.error()));
  co_return trusted_click_answer(text_member(rect, "label"));
}

asio::awaitable<Result<std::string>> chromium_fill(const command::CommandContext& ctx,
                                                   std::string handle, std::string fields) {
  const json parsed = json::parse(fields, nullptr, false);
  // Only the outer shape is tested here: the members of the array are not looked at. Text that is
  // not a JSON array is refused before the browser is contacted.
  if (parsed.is_discarded() || !parsed.is_array()) {
    co_return refusal("fields must be a JSON array of {selector, value}.");
  }
  // The page script gets the parsed list written again, never the caller's text.
  std::string rewritten = parsed.dump(-1, ' ', false, json::error_handler_t::replace);
  co_return co_await run_script(ctx.app, "Filling a form", std::move(handle),
                                browser_js::fill_fields(rewritten));
}

asio::awaitable<Result<std::string>> chromium_select(const command::CommandContext& ctx,
                                                     std::string handle,
                                                     command::opt<std::string> element_ref,
                                                     command::opt<std::string> selector,
                                                     std::string value) {
  // Unlike clicking and hovering, this command cannot find its target by visible text, so one of
  // the two must be given.
  if (!element_ref && !selector) {
    co_return refusal("Give an element ref or a selector for the dropdown.");
  }
  co_return co_await run_script(
      ctx.app, "Choosing an option", std::move(handle),
      browser_js::select_option(view(element_ref), view(selector), value));
}

asio::awaitable<Result<std::string>> chromium_scroll(const command::CommandContext& ctx,
                                                     std::string handle, std::int64_t dy) {
  co_return co_await run_script(ctx.app, "Scrolling", std::move(handle), browser_js::scroll(dy));
}

asio::awaitable<Result<std::string>> chromium_read_page(const command::CommandContext& ctx,
                                                        std::string handle) {
  // Both caps go into the script, so the text and the element list are limited in the page, before
  // the answer travels back.
  co_return co_await run_script(
      ctx.app, "Reading a page", std::move(handle),
      browser_js::read_page(browser_js::read_page_char_cap, browser_js::read_page_element_cap));
}

asio::awaitable<Result<std::string>> chromium_set_viewport(const command::CommandContext& ctx,
                                                           std::string handle, std::uint32_t width,
                                                           std::uint32_t height) {
  const auto& app = ctx.app;
  // Sizes out of range are adjusted without an error: a request for 100 by 5000 becomes 320 by
  // 2400.
  width = std::clamp<std::uint32_t>(width, 320, 3840);
  height = std::clamp<std::uint32_t>(height, 240, 2400);
  auto tab = co_await tab_for(app, "Resizing the browser window", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  json resize = op("resize", *tab);
  resize["width"] = width;
  resize["height"] = height;
  auto resized = co_await request(app, std::move(resize));
  if (!resized) co_return std::unexpected(std::move(resized.error()));
  // The answer is read from the page after the resize, so the caller sees what the page reports
  // and not the numbers that were asked for.
  co_return co_await eval(app, *tab, std::string(browser_js::viewport()));
}

asio::awaitable<Result<std::string>> chromium_handle_dialog(const command::CommandContext& ctx,
                                                            std::string handle, std::string action,
                                                            command::opt<std::string> prompt_text) {
  // The comparison is exact, so "Accept" with a capital is refused. This happens before the gate,
  // and a wrong word never reaches the page.
  if (action != "accept" && action != "dismiss") {
    co_return refusal("action must be \"accept\" or \"dismiss\".");
  }
  co_return co_await run_script(ctx.app, "Arming a dialog answer", std::move(handle),
                                browser_js::handle_dialog(action, view(prompt_text)));
}

asio::awaitable<Result<std::string>> chromium_read_console(const command::CommandContext& ctx,
                                                           std::string handle) {
  co_return co_await run_script(ctx.app, "Reading the console", std::move(handle),
                                std::string(browser_js::console_read()));
}

asio::awaitable<Result<std::string>> chromium_press_keys(const command::CommandContext& ctx,
                                                         std::string handle,
                                                         std::vector<std::string> keys) {
  // An empty list would press nothing, so it is refused before the relay and gate steps.
  if (keys.empty()) co_return refusal("Give at least one key to press.");
  const auto& app = ctx.app;
  auto tab = co_await tab_for(app, "Pressing keys on a page", handle);
  if (!tab) co_return std::unexpected(std::move(tab.error()));
  std::string keys_json;
  try {
    // The keys become one JSON array, such as ["Enter","a"], for the page script. dump throws when
    // a key is not valid UTF-8, and the handler turns that into a refusal instead of letting the
    // exception leave the command.
    keys_json = json(keys).dump();
  } catch (const json::exception&) {
    co_return refusal("Bad key list.");
  }
  co_return co_await eval(app, *tab, browser_js::key_press(keys_json));
}

asio::awaitable<Result<std::string>> chromium_hover(const command::CommandContext& ctx,
                                                    std::string handle,
                                                    command::opt<std::string> element_ref,
                                                    command::opt<std::string> selector,
                                                    command::opt<std::string> text) {
  // The same rule as for clicking: any one of the three is enough, and the choice between several
  // is left to the page script.
  if (!element_ref && !selector && !text) {
    co_return refusal("Give an element ref, a selector, or the visible text to hover over.");
  }
  co_return co_await run_script(ctx.app, "Hovering on a page", std::move(handle),
                                browser_js::hover(view(element_ref), view(selector), view(text)));
}

asio::awaitable<Result<std::string>> chromium_evaluate(const command::CommandContext& ctx,
                                                       std::string handle, std::string script) {
  // The caller's script is examined before the relay, gate or tab is touched, so a refused script
  // has no effect in the browser. The reason found is placed in the sentence, telling the model
  // what to avoid.
  if (auto reason = browser_js::sensitive_eval_reason(script)) {
    co_return std::unexpected(fmt::format(
        "Refused: that script touches {}. Reading or writing cookies and site storage is "
        "off-limits (a hostile page could exfiltrate the user's live sessions). Read the page "
        "instead \u2014 it shows whether the user is signed in.",
        *reason));
  }
  // The script is wrapped by evaluate together with a cap on the result, so the limit is handed to
  // the page along with the code.
  co_return co_await run_script(ctx.app, "Running a page script", std::move(handle),
                                browser_js::evaluate(script, browser_js::evaluate_result_cap));
}

asio::awaitable<Result<std::string>> chromium_find_element(const command::CommandContext& ctx,
                                                           std::string handle, std::string query) {
  // The limit on matches is part of the script, as the caps are when a page is read.
  co_return co_await run_script(ctx.app, "Finding an element", std::move(handle),
                                browser_js::find_elements(query, browser_js::find_elements_limit));
}

}  // namespace olvy_os::local::browser_chromium::commands
