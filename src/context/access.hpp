#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which of the shell's plug-in commands a page may call. The program's own
// commands are not governed here: the dispatcher checks those itself.
namespace olvy_os::context::access {

// Shell-style wildcard match: "*" matches any run of characters (also none),
// "?" exactly one; every other byte matches itself, letter case included.
constexpr bool matches_pattern(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// One grant shared by every listed command.
struct AccessList {
  // Window labels allowed to call, as wildcard patterns.
  std::vector<std::string> window_patterns;
  // Only pages of the app's own origin (or the development server in a
  // development build) may call.
  bool local_origin_only = true;
  // "plugin:<group>|<command>", sorted bytewise for lookup.
  std::vector<std::string> commands;
};

// The shipped list: 117 commands for windows "main", "detached-*", "oauth-*",
// local origin only.
AccessList default_access_list();

// True when `command` is listed and `window_label` matches one of the list's
// patterns and the origin requirement holds. Any thread.
bool is_plugin_command_allowed(const AccessList& list, std::string_view command,
                               std::string_view window_label, bool origin_is_local);

}  // namespace olvy_os::context::access
