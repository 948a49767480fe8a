/*
 * Checks the text of the scripts that read a page and search its elements. Each must carry the
 * library blocks it relies on, leave out the ones it does not use, and hold its limits as decimal
 * numbers.
 */
#include "local/browser_js/reading.hpp"

#include <gtest/gtest.h>

#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "slots_fixture.hpp"

namespace olvy_os::local::browser_js {
namespace {

TEST(ReadPage, PastesItsBlocksAndWritesTheCapsInDecimal) {
  const std::string script = read_page(read_page_char_cap, read_page_element_cap);
  EXPECT_FALSE(has_open_slot(script));
  EXPECT_TRUE(contains(script, ref_library()));
  EXPECT_TRUE(contains(script, path_and_label_library()));
  EXPECT_TRUE(contains(script, sensitive_field_library()));
  EXPECT_FALSE(contains(script, "function __olvyFind"));
  // The selector sits between single quotes without escaping, so it must not contain a single
  // quote itself.
  EXPECT_TRUE(contains(script, "querySelectorAll('" + std::string(interactive_selector) + "')"));
  EXPECT_TRUE(contains(script, "var MAX = 15000;"));
  EXPECT_TRUE(contains(script, "var ELEMENT_CAP = 150;"));
}

TEST(FindElements, EmbedsTheQueryAsOneStringLiteral) {
  // Holds both kinds of quotes and the name of a real slot. Finding js_str(query) whole shows that
  // $LIMIT$ inside it was not filled.
  const std::string query = "save' + alert(1) + '\"$LIMIT$";
  const std::string script = find_elements(query, find_elements_limit);
  EXPECT_TRUE(contains(script, "String(" + js_str(query) + ")"));
  EXPECT_TRUE(contains(script, "var LIMIT = 20;"));
  EXPECT_TRUE(contains(script, ref_library()));
  EXPECT_TRUE(contains(script, path_and_label_library()));
  EXPECT_FALSE(contains(script, sensitive_field_library()));
}

}  // namespace
}  // namespace olvy_os::local::browser_js
