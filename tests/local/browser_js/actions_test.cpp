/*
 * Checks the text of the page scripts that act on an element, a dialog or the keyboard; no script
 * is run here. A builder fills the $NAME$ slots of a template with its arguments and pastes in the
 * shared library blocks the script calls. The tests therefore look for a leftover slot, for the
 * exact assignments, and for the blocks that must or must not be there.
 */
#include "local/browser_js/actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "local/browser_js/snippets.hpp"
#include "slots_fixture.hpp"

namespace olvy_os::local::browser_js {
namespace {

using Builder =
    std::function<std::string(std::optional<std::string_view>, std::optional<std::string_view>,
                              std::optional<std::string_view>)>;

TEST(TargetScripts, WriteAbsentTargetsAsNullAndGivenOnesAsLiterals) {
  // The first element fixes the pair type, and the shorter braces after it are converted to that
  // type.
  for (auto [label, build] : {std::pair<const char*, Builder>{"click", click},
                              {"hover", hover},
                              {"describe", describe}}) {
    const std::string bare = build(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(has_open_slot(bare)) << label;
    EXPECT_TRUE(contains(bare, "var ref = null;")) << label;
    EXPECT_TRUE(contains(bare, "__olvyFind(ref, null, null)")) << label;
    EXPECT_TRUE(contains(bare, ref_library())) << label;
    EXPECT_TRUE(contains(bare, finder_library())) << label;

    // The line break must arrive as a backslash and an n, since a raw one would end the JavaScript
    // string literal with a syntax error.
    const std::string given = build("ref_3", "#a \"b\"", "Save\n");
    EXPECT_TRUE(contains(given, "var ref = \"ref_3\";")) << label;
    EXPECT_TRUE(contains(given, "__olvyFind(ref, " + js_str("#a \"b\"") + ", \"Save\\n\")"))
        << label;
  }
}

TEST(SelectOption, TakesRefAndSelectorButNoText) {
  // The selector gets a variable of its own here instead of going through __olvyFind, so the
  // finder block is not needed.
  const std::string script = select_option(std::nullopt, "#fruit", "Banana");
  EXPECT_FALSE(has_open_slot(script));
  EXPECT_TRUE(contains(script, "var ref = null;"));
  EXPECT_TRUE(contains(script, "var selector = \"#fruit\";"));
  EXPECT_TRUE(contains(script, "var want = \"Banana\";"));
  EXPECT_FALSE(contains(script, finder_library()));
}

TEST(FillFields, PastesTheFieldListAndBothBlocks) {
  // The list is pasted without quotes and becomes a JavaScript array, so the caller has to pass
  // valid JSON.
  const std::string script = fill_fields(R"([{"selector":"#name","value":"Ada"}])");
  EXPECT_FALSE(has_open_slot(script));
  EXPECT_TRUE(contains(script, R"(var fields = [{"selector":"#name","value":"Ada"}];)"));
  EXPECT_TRUE(contains(script, sensitive_field_library()));
  EXPECT_TRUE(contains(script, ref_library()));
}

TEST(HandleDialog, AcceptsOnlyForExactlyAccept) {
  // The action is neither trimmed nor lower-cased: any spelling here other than plain "accept"
  // yields false.
  for (auto [action, flag] : {std::pair<std::string_view, std::string_view>{"accept", "true"},
                              {"Accept", "false"},
                              {" accept", "false"},
                              {"accept ", "false"},
                              {"dismiss", "false"},
                              {"", "false"}}) {
    const std::string script = handle_dialog(action, std::nullopt);
    EXPECT_TRUE(contains(script, "var accept = " + std::string(flag) + ";")) << action;
    EXPECT_TRUE(contains(script, "var promptText = null;")) << action;
  }
  EXPECT_TRUE(contains(handle_dialog("accept", "Ada"), "var promptText = \"Ada\";"));
}

TEST(KeyPress, PastesTheSensitiveBlockThenTheKeyList) {
  const std::string script = key_press(R"(["F12","cmd+r"])");
  EXPECT_FALSE(has_open_slot(script));
  const auto block = script.find(sensitive_field_library());
  const auto keys = script.find(R"(var keys = ["F12","cmd+r"];)");
  // Both positions are checked first because npos is the largest value, and a missing key list
  // would otherwise pass the order check.
  ASSERT_NE(block, std::string::npos);
  ASSERT_NE(keys, std::string::npos);
  EXPECT_LT(block, keys);
}

TEST(RectProbe, HasThreeSlotsAndCarriesNoBlock) {
  // This is the raw template, so its slots must still be open, unlike in the built scripts above.
  const std::string script(rect_probe_template());
  for (std::string_view slot : {"$REF$", "$SELECTOR$", "$TEXT$"}) {
    EXPECT_TRUE(contains(script, slot)) << slot;
  }
  EXPECT_FALSE(contains(script, "function __olvy"));
  EXPECT_FALSE(contains(script, "__olvyRefFor"));
}

}  // namespace
}  // namespace olvy_os::local::browser_js
