#pragma once

#include <regex>
#include <string>

namespace olvy_os::local::browser_js {

// True when a built script still holds a slot marker such as $REF$.
inline bool has_open_slot(const std::string& script) {
  static const std::regex slot(R"(\$[A-Z_]+\$)");
  return std::regex_search(script, slot);
}

inline bool contains(const std::string& script, std::string_view part) {
  return script.find(part) != std::string::npos;
}

}  // namespace olvy_os::local::browser_js
