/*
 * Tests fill_slots, which replaces each $NAME$ that has a value and leaves other dollar signs as
 * they are.
 */
#include "local/browser_js/script_template.hpp"

#include <gtest/gtest.h>

namespace olvy_os::local::browser_js {
namespace {

TEST(FillSlots, ReplacesEveryKnownSlotAndLeavesOtherDollarsAlone) {
  struct Case {
    const char* label;
    std::string_view script;
    std::string_view out;
  };
  for (auto [label, script, out] : {
           Case{"one slot", "f($A$)", "f(1)"},
           Case{"repeated slot", "$A$ + $A$", "1 + 1"},
           Case{"two slots", "g($A$, $B$)", "g(1, \"two\")"},
           Case{"unknown name", "$C$ $A$", "$C$ 1"},
           Case{"jQuery and regex dollars", "$('a') /x$/ $A", "$('a') /x$/ $A"},
           Case{"slot at the end", "x=$B$", "x=\"two\""},
       }) {
    EXPECT_EQ(fill_slots(script, {{"A", "1"}, {"B", "\"two\""}}), out) << label;
  }
}

TEST(FillSlots, NeverLooksForSlotsInsideAValue) {
  // Filling is a single pass over the template: the $B$ that came from A stays. Replacing one name
  // after the other would give [b][b].
  EXPECT_EQ(fill_slots("[$A$][$B$]", {{"A", "$B$"}, {"B", "b"}}), "[$B$][b]");
}

}  // namespace
}  // namespace olvy_os::local::browser_js
