/*
 * Acts on and reads the page in a registered tab by building a script from browser_js and running
 * it through js_in_tab. Most calls take the single path of run_in_tab: gates, handle lookup, one
 * script, and the script's text handed back as it came. Clicking and form filling go further: they
 * parse the page's JSON answer and call native_press when the scripted action left no trace.
 * Arguments are checked before the gates, and the tab is resolved after them, because the
 * application gate may wait and the tabs can change meanwhile.
 */
#include "local/browser/elements.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/driving.hpp"
#include "local/browser/pages.hpp"
#include "local/browser/press.hpp"
#include "local/browser/registry.hpp"
#include "local/browser/runner.hpp"
#include "local/browser_js/actions.hpp"
#include "local/browser_js/eval_guard.hpp"
#include "local/browser_js/evaluate.hpp"
#include "local/browser_js/reading.hpp"
#include "local/browser_js/snippets.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::browser {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Time given to the page between a scripted click and the second state probe; without it, the
// probe could run before the page has reacted.
constexpr auto settle_wait = 400ms;

// Borrows the caller's string without copying, so the view must not outlive the optional. The uses
// here pass it straight into a script builder within one expression.
std::optional<std::string_view> view(const OptText& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// The driving gate, the application gate, then the tab.
std::expected<ResolvedTab, std::string> gate_and_resolve(const command::App& app,
                                                         const std::string& handle,
                                                         std::string_view label) {
  // Comes first so that a refusal by the driving gate ends the call before the application gate
  // can put up a card.
  if (auto rails = act::act_rails_check(app); !rails) return std::unexpected(rails.error());
  if (auto gate = act::ensure_app_drivable(app, std::string(safari_bundle_id), "Safari", label,
                                           std::nullopt);
      !gate)
    return std::unexpected(gate.error());
  // Resolved after both gates, so the tab number reflects the registry as it is once any waiting
  // is over.
  return resolve_checked(app, handle);
}

// The common course: gate, resolve, run the script and answer its text.
std::expected<std::string, std::string> run_in_tab(const command::App& app,
                                                   const std::string& handle,
                                                   std::string_view label,
                                                   const std::string& script) {
  auto tab = gate_and_resolve(app, handle, label);
  if (!tab) return std::unexpected(tab.error());
  // The text is not inspected: a page answer that reports its own failure still comes back as a
  // value, and only a failed script run is an error.
  return js_in_tab(app, tab->window, tab->tab_index, script);
}

// Exceptions are turned off, so malformed text gives a discarded value. Callers have to test
// is_discarded before relying on the result.
json parse(std::string_view text) {
  return json::parse(text, nullptr, false);
}

// Accepts the JSON boolean true alone: {"ok":1}, {"ok":"true"}, a missing field and a non-object
// all give false.
bool ok_true(const json& answer) {
  if (!answer.is_object()) return false;
  auto ok = answer.find("ok");
  return ok != answer.end() && *ok == true;
}

// The key is a parameter because the page scripts name the field differently: click and describe
// answers carry it as type, fill rows as kind.
std::optional<std::string> hint_of(const json& answer, std::string_view type_key) {
  return ax_role_hint(field_str(answer, "role"), field_str(answer, "tag"),
                      field_str(answer, type_key));
}

}  // namespace

std::expected<std::string, std::string> click(const command::App& app, const std::string& handle,
                                              const OptText& ref, const OptText& selector,
                                              const OptText& text, bool native,
                                              const OptText& actor) {
  // An empty string still counts as given; just the absence of all three is refused.
  if (!ref && !selector && !text)
    return std::unexpected(
        std::string("Give an element ref, a selector, or the visible text to click."));
  auto tab = gate_and_resolve(app, handle, "Clicking on a page");
  if (!tab) return std::unexpected(tab.error());
  // Binds one resolved tab for the whole click, so the description, both probes and the click
  // itself go to the same window and tab number.
  auto run = [&](const std::string& script) {
    return js_in_tab(app, tab->window, tab->tab_index, script);
  };

  // The direct native path clicks nothing by script: the page merely describes the element, and
  // the label and role hint from that answer tell native_press what to look for.
  if (native) {
    auto described = run(browser_js::describe(view(ref), view(selector), view(text)));
    if (!described) return std::unexpected(described.error());
    auto answer = parse(*described);
    if (answer.is_discarded())
      return std::unexpected(std::string("Safari returned no element description."));
    // The element was not found or not usable, so the page's own answer goes back to the caller as
    // it is, and no press is made.
    if (!ok_true(answer)) return described;
    auto pressed = native_press(app, field_str(answer, "label"), hint_of(answer, "type"), actor);
    if (!pressed) return std::unexpected(pressed.error());
    return fmt::format("Clicked \"{}\" natively (a trusted press was asked for).", *pressed);
  }

  const std::string probe(browser_js::page_state_probe());
  // Has to be taken before the click, since it is the baseline for judging whether the click did
  // anything. A failure here is tolerated and settled below.
  auto before = run(probe);
  auto clicked = run(browser_js::click(view(ref), view(selector), view(text)));
  if (!clicked) return std::unexpected(clicked.error());
  auto answer = parse(*clicked);
  // Without a clear ok there is no label to press natively, so the raw page answer is returned
  // instead.
  if (answer.is_discarded() || !ok_true(answer)) return clicked;
  const auto label = field_str(answer, "label");
  app.machine().clock.sleep_for(settle_wait);
  auto after = run(probe);
  // Needs both probes to have worked and to be equal. If either failed, for instance because the
  // click led to another page, the click counts as effective, which avoids pressing the element a
  // second time.
  const bool no_effect = before && after && *before == *after;
  if (!no_effect) return fmt::format("Clicked \"{}\" via page.", label);
  auto pressed = native_press(app, label, hint_of(answer, "type"), actor);
  if (!pressed) {
    // The message names both failures, so the caller does not take the native error for the first
    // attempt.
    return std::unexpected(fmt::format(
        "The page click on \"{}\" had no effect, and the native press could not be made: {}", label,
        pressed.error()));
  }
  return fmt::format("Clicked \"{}\" natively (page click had no effect).", *pressed);
}

std::expected<std::string, std::string> fill(const command::App& app, const std::string& handle,
                                             const std::string& fields, const OptText& actor) {
  // Checked before the gates, so malformed input costs neither a rate slot nor a card. An empty
  // array passes this check.
  auto rows = parse(fields);
  if (rows.is_discarded() || !rows.is_array())
    return std::unexpected(std::string("fields must be a JSON array of {selector, value}."));
  auto tab = gate_and_resolve(app, handle, "Filling a form");
  if (!tab) return std::unexpected(tab.error());
  // The parsed rows written again: the caller's text never becomes source.
  const auto compact = rows.dump(-1, ' ', false, json::error_handler_t::replace);
  // One script handles all rows and answers an array with one account per field, which the loop
  // below goes through.
  auto filled = js_in_tab(app, tab->window, tab->tab_index, browser_js::fill_fields(compact));
  if (!filled) return std::unexpected(filled.error());
  auto results = parse(*filled);
  // An answer of another shape is passed on untouched, as there are no rows to repair.
  if (results.is_discarded() || !results.is_array()) return filled;
  // Rows are taken by reference, so the changes made here appear in the text dumped at the end.
  for (auto& row : results) {
    if (!row.is_object()) continue;
    const auto kind = field_str(row, "kind");
    // Just these two kinds can be put right by a press, which toggles or selects them. Rows of
    // other kinds keep the page's own verdict.
    if (kind != "checkbox" && kind != "radio") continue;
    auto want_at = row.find("want");
    // A missing or non-boolean want counts as false.
    const bool want = want_at != row.end() && want_at->is_boolean() && want_at->get<bool>();
    auto checked = row.find("checked");
    // The box already stands as asked. With want true and checked true the row is left alone; with
    // want true and checked false, or with checked missing, it goes on to the native press.
    if (checked != row.end() && checked->is_boolean() && checked->get<bool>() == want) continue;
    auto pressed = native_press(app, field_str(row, "label"), hint_of(row, "kind"), actor);
    if (pressed) {
      row["ok"] = true;
      // Taken from the request once the press was made; the page is not read again to confirm it.
      row["checked"] = want;
      row["note"] =
          fmt::format("pressed \"{}\" natively — the page ignored the scripted change", *pressed);
    } else {
      // Only this row is marked as failed. The loop goes on, so later fields still get their
      // press.
      row["ok"] = false;
      row["error"] = fmt::format(
          "the page ignored the scripted change and the native press could not be made: {}",
          pressed.error());
    }
  }
  // Written on one line; invalid UTF-8 is replaced rather than thrown on, so a strange label
  // cannot lose the whole result.
  return results.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::expected<std::string, std::string> select(const command::App& app, const std::string& handle,
                                               const OptText& ref, const OptText& selector,
                                               const std::string& value) {
  if (!ref && !selector)
    return std::unexpected(std::string("Give an element ref or a selector for the dropdown."));
  return run_in_tab(app, handle, "Choosing an option",
                    browser_js::select_option(view(ref), view(selector), value));
}

std::expected<std::string, std::string> hover(const command::App& app, const std::string& handle,
                                              const OptText& ref, const OptText& selector,
                                              const OptText& text) {
  if (!ref && !selector && !text)
    return std::unexpected(
        std::string("Give an element ref, a selector, or the visible text to hover over."));
  return run_in_tab(app, handle, "Hovering on a page",
                    browser_js::hover(view(ref), view(selector), view(text)));
}

std::expected<std::string, std::string> scroll(const command::App& app, const std::string& handle,
                                               std::int64_t dy) {
  return run_in_tab(app, handle, "Scrolling", browser_js::scroll(dy));
}

std::expected<std::string, std::string> set_viewport(const command::App& app,
                                                     const std::string& handle, std::uint32_t width,
                                                     std::uint32_t height) {
  // Limits the size before any window is touched: 100 by 100 becomes 320 by 240, and 5000 by 5000
  // becomes 3840 by 2400.
  const auto outer_width = std::clamp<std::uint32_t>(width, 320, 3840);
  const auto outer_height = std::clamp<std::uint32_t>(height, 240, 2400);
  auto tab = gate_and_resolve(app, handle, "Resizing the browser window");
  if (!tab) return std::unexpected(tab.error());
  // Keeps the window's top-left corner.
  auto bounds = fmt::format(
      "tell application \"Safari\"\nset b to bounds of window id {0}\nset bounds of window id {0} "
      "to {{item 1 of b, item 2 of b, (item 1 of b) + {1}, (item 2 of b) + {2}}}\nend tell",
      tab->window, outer_width, outer_height);
  // The sizes apply to the outer window, frame and toolbar included, so the area left for the page
  // is smaller than what was asked for.
  if (auto resized = osascript(app, bounds); !resized) return std::unexpected(resized.error());
  // Asked after the resize, so the caller learns the viewport that resulted.
  return js_in_tab(app, tab->window, tab->tab_index, std::string(browser_js::viewport()));
}

std::expected<std::string, std::string> handle_dialog(const command::App& app,
                                                      const std::string& handle,
                                                      const std::string& action,
                                                      const OptText& prompt_text) {
  if (action != "accept" && action != "dismiss")
    return std::unexpected(std::string("action must be \"accept\" or \"dismiss\"."));
  // Arming comes before the action that opens the dialog: the script prepares the answer in the
  // page, and this call does not wait for a dialog to appear.
  return run_in_tab(app, handle, "Arming a dialog answer",
                    browser_js::handle_dialog(action, view(prompt_text)));
}

std::expected<std::string, std::string> press_keys(const command::App& app,
                                                   const std::string& handle,
                                                   const std::vector<std::string>& keys) {
  if (keys.empty()) return std::unexpected(std::string("Give at least one key to press."));
  std::string keys_json;
  try {
    // The strict form of dump throws on invalid UTF-8, unlike the replacing form used in fill, so
    // a damaged key name is refused rather than altered.
    keys_json = json(keys).dump();
  } catch (const json::exception&) {
    return std::unexpected(std::string("Bad key list."));
  }
  return run_in_tab(app, handle, "Pressing keys on a page", browser_js::key_press(keys_json));
}

std::expected<std::string, std::string> evaluate(const command::App& app, const std::string& handle,
                                                 const std::string& script) {
  // Looks at the script text before any gate. A reason means refusal and is worked into the
  // sentence; no value means the script may go on.
  if (auto reason = browser_js::sensitive_eval_reason(script)) {
    return std::unexpected(fmt::format(
        "Refused: that script touches {}. Reading or writing cookies and site storage is "
        "off-limits (a hostile page could exfiltrate the user's live sessions). Read the page "
        "instead — it shows whether the user is signed in.",
        *reason));
  }
  return run_in_tab(app, handle, "Running a page script",
                    browser_js::evaluate(script, browser_js::evaluate_result_cap));
}

std::expected<std::string, std::string> find_element(const command::App& app,
                                                     const std::string& handle,
                                                     const std::string& query) {
  // The query is an argument to the snippet builder, and the limit bounds how many matches the
  // page lists.
  return run_in_tab(app, handle, "Finding an element",
                    browser_js::find_elements(query, browser_js::find_elements_limit));
}

std::expected<std::string, std::string> read_page(const command::App& app,
                                                  const std::string& handle) {
  // Two separate caps apply, one on characters and one on elements, so a long page comes back cut
  // down.
  return run_in_tab(
      app, handle, "Reading a page",
      browser_js::read_page(browser_js::read_page_char_cap, browser_js::read_page_element_cap));
}

std::expected<std::string, std::string> read_console(const command::App& app,
                                                     const std::string& handle) {
  return run_in_tab(app, handle, "Reading the console", std::string(browser_js::console_read()));
}

}  // namespace olvy_os::local::browser
