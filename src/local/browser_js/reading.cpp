/*
 * Builds the two page-reading scripts by pasting shared library blocks and the caller's values
 * into a template through fill_slots. Nothing here runs a script or sees its answer.
 */
#include "local/browser_js/reading.hpp"

#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "local/browser_js/page_scripts.hpp"
#include "local/browser_js/script_template.hpp"

namespace olvy_os::local::browser_js {

std::string read_page(std::uint32_t char_cap, std::uint32_t element_cap) {
  // Slot holds only views, so the digits live in named strings that outlast the fill_slots call.
  const std::string chars = std::to_string(char_cap);
  const std::string elements = std::to_string(element_cap);
  return fill_slots(page_scripts::read_page,
                    {{"REF_LIBRARY", ref_library()},
                     {"PATH_AND_LABEL_LIBRARY", path_and_label_library()},
                     {"SENSITIVE_FIELD_LIBRARY", sensitive_field_library()},
                     {"INTERACTIVE_SELECTOR", interactive_selector},
                     {"CHAR_CAP", chars},
                     {"ELEMENT_CAP", elements}});
}

std::string find_elements(std::string_view query, std::uint32_t limit) {
  // js_str supplies the surrounding quotes too: the query say "hi" becomes "say \"hi\"", so it
  // cannot end the literal early.
  const std::string query_literal = js_str(query);
  const std::string limit_text = std::to_string(limit);
  return fill_slots(page_scripts::find_elements,
                    {{"REF_LIBRARY", ref_library()},
                     {"PATH_AND_LABEL_LIBRARY", path_and_label_library()},
                     {"INTERACTIVE_SELECTOR", interactive_selector},
                     {"QUERY", query_literal},
                     {"LIMIT", limit_text}});
}

}  // namespace olvy_os::local::browser_js
