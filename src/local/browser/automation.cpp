/*
 * Asks Safari for its name through osascript and drops the answer, since only a failure matters to
 * the caller.
 */
#include "local/browser/automation.hpp"

#include "local/browser/runner.hpp"

namespace olvy_os::local::browser {

std::expected<void, std::string> ensure_automation(const command::App& app) {
  auto named = osascript(app, "tell application \"Safari\" to get name");
  if (!named) return std::unexpected(named.error());
  return {};
}

}  // namespace olvy_os::local::browser
