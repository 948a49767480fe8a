/*
 * Supplies small page scripts: most are views of fixed text, while scroll and key_press build a
 * new string by filling slots.
 */
#include "local/browser_js/snippets.hpp"

#include "local/browser_js/library.hpp"
#include "local/browser_js/page_scripts.hpp"
#include "local/browser_js/script_template.hpp"

namespace olvy_os::local::browser_js {

std::string_view page_state_probe() {
  return page_scripts::page_state;
}

std::string scroll(std::int64_t amount) {
  const std::string amount_text = std::to_string(amount);
  // A negative amount keeps its sign in the digits, so -300 is pasted as -300.
  return fill_slots(page_scripts::scroll, {{"AMOUNT", amount_text}});
}

std::string_view load_state() {
  return page_scripts::load_state;
}

std::string_view console_read() {
  return page_scripts::console;
}

std::string_view go_back() {
  return page_scripts::go_back;
}

std::string_view viewport() {
  return page_scripts::viewport;
}

std::string_view media_probe() {
  return page_scripts::media_probe;
}

std::string key_press(std::string_view keys_json) {
  // keys_json goes in without js_str because it is already JSON source; quoting it would turn the
  // list into one string.
  return fill_slots(page_scripts::key_press,
                    {{"SENSITIVE_FIELD_LIBRARY", sensitive_field_library()}, {"KEYS", keys_json}});
}

std::string_view rect_probe_template() {
  return page_scripts::rect_probe;
}

}  // namespace olvy_os::local::browser_js
