#pragma once

#include <string_view>

// The page functions that scripts carry at the top of their own body. Nothing
// is installed in a page ahead of time: a script shares a function with
// another only by carrying the same text, and declarations are hoisted, so the
// order in which blocks are pasted does not matter.
namespace olvy_os::local::browser_js {

// __olvySensitive(el): why a field is kept from filling and typing
// ("a password field", "a payment card field"), or null.
std::string_view sensitive_field_library();

// __olvyRefs(), __olvyRefFor(el), __olvyByRef(ref): element refs kept in the
// page's __olvyRefStore until it navigates.
std::string_view ref_library();

// __olvyPath(el), __olvyLabel(el): a short CSS path and a one-line label.
std::string_view path_and_label_library();

// __olvyFind(ref, sel, txt), __olvyMissError(ref), __olvyDescribe(el): an
// element by ref, selector or visible text. Needs the ref library.
std::string_view finder_library();

// The controls a page reading lists; pasted inside a quoted selector.
inline constexpr std::string_view interactive_selector =
    "a[href], button, input, select, textarea, [role=button], [role=link], [role=tab], "
    "[role=checkbox], [role=menuitem], [role=option], [role=combobox], [contenteditable=true], "
    "summary, [onclick]";

}  // namespace olvy_os::local::browser_js
