/*
 * Hands out views of the script blocks held in page_scripts, so builders of larger scripts can
 * paste them without copying them first.
 */
#include "local/browser_js/library.hpp"

#include "local/browser_js/page_scripts.hpp"

namespace olvy_os::local::browser_js {

std::string_view sensitive_field_library() {
  return page_scripts::sensitive;
}

std::string_view ref_library() {
  return page_scripts::refs;
}

std::string_view path_and_label_library() {
  return page_scripts::path_label;
}

std::string_view finder_library() {
  return page_scripts::finder;
}

}  // namespace olvy_os::local::browser_js
