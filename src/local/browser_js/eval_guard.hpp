#pragma once

#include <optional>
#include <string_view>

namespace olvy_os::local::browser_js {

// Why a caller's page script is refused before it is sent: "cookies" or
// "site storage", or nothing. A courtesy check for scripts that name the
// user's sessions outright, not a boundary: a script can build the words at
// run time, so nothing may rely on it for safety. Every evaluate still passes
// the driving gate and the application grant.
std::optional<std::string_view> sensitive_eval_reason(std::string_view script);

}  // namespace olvy_os::local::browser_js
