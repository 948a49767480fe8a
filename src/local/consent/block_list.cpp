#include "local/consent/block_list.hpp"

#include <algorithm>
#include <string>

#include "text/unicode.hpp"

namespace olvy_os::local::consent {

// A table shorter than its declared size is padded with empty texts, and an
// empty prefix would block everything.
static_assert(std::ranges::none_of(blocked_bundle_prefixes, &std::string_view::empty));
static_assert(std::ranges::none_of(blocked_program_names, &std::string_view::empty));
static_assert(std::ranges::none_of(blocked_name_prefixes, &std::string_view::empty));

bool is_blocked_bundle(std::string_view text) {
  // Lower-casing first, so "COM.APPLE.TERMINAL" is caught by the same prefix.
  const std::string lowered = text::to_lower(text);
  const auto begins = [&](std::string_view prefix) { return lowered.starts_with(prefix); };
  return std::ranges::any_of(blocked_bundle_prefixes, begins) ||
         std::ranges::find(blocked_program_names, lowered) != blocked_program_names.end() ||
         std::ranges::any_of(blocked_name_prefixes, begins);
}

}  // namespace olvy_os::local::consent
