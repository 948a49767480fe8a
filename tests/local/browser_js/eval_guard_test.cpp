/*
 * Pins down what sensitive_eval_reason answers for a script's text: "cookies", "site storage", or
 * nothing when neither is named. It judges the text alone, ignoring case and the blanks around the
 * dot or inside the brackets.
 */
#include "local/browser_js/eval_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace olvy_os::local::browser_js {
namespace {

TEST(SensitiveEvalReason, NamesCookiesAndSiteStorageHoweverTheScriptIsSpaced) {
  struct Case {
    const char* label;
    std::string_view script;
    std::optional<std::string_view> reason;
  };
  // A script that names both kinds gives "cookies" even when the storage comes first in the text,
  // so the order of the checks decides, not the position. Unicode blanks such as U+00A0, U+3000
  // and U+2028 are skipped like plain spaces. The word cookie without document in front gives no
  // reason.
  for (auto [label, script, reason] : {
           Case{"spaced out", "document . cookie", "cookies"},
           Case{"bracket, single quotes", "document['cookie']", "cookies"},
           Case{"bracket, double quotes", R"(document [ "cookie" ])", "cookies"},
           Case{"bracket, backtick", "document[`cookie`]", "cookies"},
           Case{"cookie rows come first", "localStorage.x; document.cookie", "cookies"},
           Case{"window.localStorage", "window.localStorage.getItem('k')", "site storage"},
           Case{"sessionStorage", "sessionStorage.clear()", "site storage"},
           Case{"indexedDB", "indexedDB.open('db')", "site storage"},
           Case{"openDatabase", "openDatabase('x', '1', 'y', 1)", "site storage"},
           Case{"cookieStore", "cookieStore.getAll()", "cookies"},
           Case{"no-break and ideographic spaces", "document\u00a0.\u3000cookie", "cookies"},
           Case{"line separator and tabs", "document\u2028.\tcookie", "cookies"},
           Case{"upper case", "DOCUMENT.COOKIE", "cookies"},
           Case{"title only", "document.title", std::nullopt},
           Case{"the word cookie alone", "'cookie' + document.title", std::nullopt},
           Case{"empty", "", std::nullopt},
       }) {
    EXPECT_EQ(sensitive_eval_reason(script), reason) << label;
  }
}

}  // namespace
}  // namespace olvy_os::local::browser_js
