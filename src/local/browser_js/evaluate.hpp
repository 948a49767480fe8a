#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olvy_os::local::browser_js {

// The result cap every evaluate command passes.
inline constexpr std::uint32_t evaluate_result_cap = 30000;

// A page script that runs the caller's text as an expression, or failing to
// parse as one, as statements, and answers {"ok":true,"result":<value>}, the
// value's JSON text cut to `cap` characters as a string with "truncated" true,
// or {"ok":false,"error":...}. The text is embedded only as string literals and
// compiled in the page, so no text can break out of the wrapper. Callers check
// sensitive_eval_reason first.
std::string evaluate(std::string_view script, std::uint32_t cap);

}  // namespace olvy_os::local::browser_js
