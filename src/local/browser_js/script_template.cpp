/*
 * Expands a script template in one left-to-right scan that copies bytes and swaps known slots for
 * their values.
 */
#include "local/browser_js/script_template.hpp"

namespace olvy_os::local::browser_js {

std::string fill_slots(std::string_view script, std::initializer_list<Slot> slots) {
  std::string out;
  out.reserve(script.size());
  std::size_t i = 0;
  while (i < script.size()) {
    const Slot* found = nullptr;
    if (script[i] == '$') {
      for (const Slot& slot : slots) {
        const std::string_view rest = script.substr(i + 1);
        // The closing dollar sign must follow at once, so $REF_LIBRARY$ is not taken for a slot
        // named REF.
        if (rest.starts_with(slot.name) && rest.substr(slot.name.size()).starts_with('$')) {
          found = &slot;
          break;
        }
      }
    }
    if (found) {
      out += found->value;
      // Skips the name and both dollar signs: 6 + 2 = 8 characters for $AMOUNT$.
      i += found->name.size() + 2;
    } else {
      out.push_back(script[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace olvy_os::local::browser_js
