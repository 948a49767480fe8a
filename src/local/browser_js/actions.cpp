/*
 * Builds page scripts by filling the slots of fixed templates with JavaScript literals and shared
 * library source. Click, hover and describe differ in their template alone and go through
 * with_target; selecting an option, filling fields and arming dialogs fill their own sets of
 * slots. Refs, selectors, texts, values and prompts enter as quoted literals or null, while the
 * field list is pasted as it is.
 */
#include "local/browser_js/actions.hpp"

#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "local/browser_js/page_scripts.hpp"
#include "local/browser_js/script_template.hpp"

namespace olvy_os::local::browser_js {
namespace {

std::string with_target(std::string_view script, std::optional<std::string_view> ref,
                        std::optional<std::string_view> selector,
                        std::optional<std::string_view> text) {
  const std::string ref_literal = js_str_or_null(ref);
  const std::string selector_literal = js_str_or_null(selector);
  const std::string text_literal = js_str_or_null(text);
  // The two libraries go in as source and the three targets as literals: a ref of e5 with nothing
  // else gives "e5", null and null.
  return fill_slots(script, {{"REF_LIBRARY", ref_library()},
                             {"FINDER_LIBRARY", finder_library()},
                             {"REF", ref_literal},
                             {"SELECTOR", selector_literal},
                             {"TEXT", text_literal}});
}

}  // namespace

std::string click(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                  std::optional<std::string_view> text) {
  return with_target(page_scripts::click, ref, selector, text);
}

std::string hover(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                  std::optional<std::string_view> text) {
  return with_target(page_scripts::hover, ref, selector, text);
}

std::string describe(std::optional<std::string_view> ref, std::optional<std::string_view> selector,
                     std::optional<std::string_view> text) {
  return with_target(page_scripts::describe, ref, selector, text);
}

std::string select_option(std::optional<std::string_view> ref,
                          std::optional<std::string_view> selector, std::string_view value) {
  const std::string ref_literal = js_str_or_null(ref);
  const std::string selector_literal = js_str_or_null(selector);
  // The value is required, so an empty one is written as "" and never as null. The finder library
  // has no slot here because there is no text to search for.
  const std::string value_literal = js_str(value);
  return fill_slots(page_scripts::select_option, {{"REF_LIBRARY", ref_library()},
                                                  {"REF", ref_literal},
                                                  {"SELECTOR", selector_literal},
                                                  {"VALUE", value_literal}});
}

std::string fill_fields(std::string_view fields_json) {
  return fill_slots(page_scripts::fill_fields,
                    {{"SENSITIVE_FIELD_LIBRARY", sensitive_field_library()},
                     {"REF_LIBRARY", ref_library()},
                     {"FIELDS", fields_json}});
}

std::string handle_dialog(std::string_view action, std::optional<std::string_view> prompt_text) {
  const std::string prompt_literal = js_str_or_null(prompt_text);
  // The action becomes a bare true or false, so its own text never reaches the script: "Accept"
  // with a capital gives false.
  return fill_slots(page_scripts::handle_dialog, {{"ACCEPT", action == "accept" ? "true" : "false"},
                                                  {"PROMPT", prompt_literal}});
}

}  // namespace olvy_os::local::browser_js
