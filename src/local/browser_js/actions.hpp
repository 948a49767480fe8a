#pragma once

#include <optional>
#include <string>
#include <string_view>

// Scripts that act on one element of a page, found by ref, selector or visible
// text, each optional (absent ones are written as null). An invalid selector
// makes the script throw; every other failure is an answer with ok false.
namespace olvy_os::local::browser_js {

// The element's description with "ok" and "clicked" after it; the box is the
// one before the element was scrolled into view and clicked.
std::string click(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                  std::optional<std::string_view> text);

// Dispatches the pointer and mouse events of a hover at the element's centre.
std::string hover(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                  std::optional<std::string_view> text);

// Scrolls the element into view and describes it without clicking, for a
// native press.
std::string describe(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                     std::optional<std::string_view> text);

// Chooses the option of a select (by ref, then selector; no text search) whose
// value or trimmed text is exactly `value`, and fires "change" alone.
std::string select_option(std::optional<std::string_view> ref,
                          std::optional<std::string_view> selector, std::string_view value);

// Fills fields and answers one result per field, in order. `fields_json` must
// be the JSON writer's rendering of the parsed field list: it is pasted as
// source. Password and payment-card fields are refused, never written.
std::string fill_fields(std::string_view fields_json);

// Replaces alert, confirm and prompt so they answer at once: accepting only
// for exactly "accept", dismissing for any other action. They stay armed until
// the page navigates; each arming returns the dialogs answered since the last.
std::string handle_dialog(std::string_view action, std::optional<std::string_view> prompt_text);

}  // namespace olvy_os::local::browser_js
