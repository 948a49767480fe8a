/*
 * Turns a caller's script into a quoted literal and its cap into decimal digits, then puts both
 * into the slots of the evaluate template.
 */
#include "local/browser_js/evaluate.hpp"

#include "local/browser_js/js_str.hpp"
#include "local/browser_js/page_scripts.hpp"
#include "local/browser_js/script_template.hpp"

namespace olvy_os::local::browser_js {

std::string evaluate(std::string_view script, std::uint32_t cap) {
  const std::string literal = js_str(script);
  const std::string cap_text = std::to_string(cap);
  return fill_slots(page_scripts::evaluate, {{"SCRIPT", literal}, {"CAP", cap_text}});
}

}  // namespace olvy_os::local::browser_js
