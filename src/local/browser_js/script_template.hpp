#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace olvy_os::local::browser_js {

// A value for the slot written `$NAME$` in a script template.
struct Slot {
  std::string_view name;
  std::string_view value;
};

// The template with every slot of a known name replaced by its value, in one
// pass over the template alone: a value is never searched for slots, so text
// that reached it from a caller cannot turn into more of the script.
std::string fill_slots(std::string_view script, std::initializer_list<Slot> slots);

}  // namespace olvy_os::local::browser_js
