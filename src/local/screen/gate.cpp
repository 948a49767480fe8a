/*
 * Refuses a missing bundle id before the block list is consulted, so an unidentified application
 * is never let through. Only an id that is present and not blocked gives nullopt; the name changes
 * nothing but the wording of the refusal.
 */
#include "local/screen/gate.hpp"

#include <fmt/format.h>

#include "local/consent/block_list.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::screen {

std::optional<std::string> gate_app(const std::optional<std::string>& bundle_id,
                                    const std::optional<std::string>& name) {
  if (!bundle_id) return std::string("That app could not be identified, so it was not read.");
  if (!consent::is_blocked_bundle(*bundle_id)) return std::nullopt;
  // The name goes in as given; only a blank one is replaced.
  const bool blank = !name || text::trim(*name).empty();
  return fmt::format(
      "{} is off limits — terminals, System Settings, Keychain Access and password managers are "
      "never readable, whatever the request.",
      blank ? std::string("That app") : *name);
}

}  // namespace olvy_os::local::screen
