#include "local/browser_js/eval_guard.hpp"

#include <array>
#include <string>
#include <utility>

#include "text/unicode.hpp"

namespace olvy_os::local::browser_js {

std::optional<std::string_view> sensitive_eval_reason(std::string_view script) {
  // Order matters: a script that touches both cookies and storage is refused for cookies.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> rows = {{
      {"document.cookie", "cookies"},
      {"document[\"cookie", "cookies"},
      {"document['cookie", "cookies"},
      {"document[`cookie", "cookies"},
      {"localstorage", "site storage"},
      {"sessionstorage", "site storage"},
      {"indexeddb", "site storage"},
      {"opendatabase", "site storage"},
      {"cookiestore", "cookies"},
  }};
  // White space anywhere, "document . cookie" or a no-break space included, must not hide a name.
  std::string packed;
  packed.reserve(script.size());
  for (std::string_view word : text::split_whitespace(script)) packed += word;
  const std::string folded = text::to_lower(packed);
  for (const auto& [needle, reason] : rows) {
    if (folded.find(needle) != std::string::npos) return reason;
  }
  return std::nullopt;
}

}  // namespace olvy_os::local::browser_js
