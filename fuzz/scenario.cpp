// The scenario reader over any text: a scenario file is outside input to a
// test run, and the reader must name a problem rather than fail.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sim/scenario.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = olvy_os::platform::parse_scenario_text(text);
  if (!read) return 0;
  // A scenario read whole also applies as a change to the built-in one.
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_object()) {
    (void)olvy_os::platform::apply_to_scenario(olvy_os::platform::default_scenario(), document);
  }
  return 0;
}
