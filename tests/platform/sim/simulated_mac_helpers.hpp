#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/sim/simulated_mac.hpp"
#include "support/build_paths.hpp"

namespace olvy_os::testing {

// A simulated Mac from an inline scenario; a scenario with a problem fails the
// test and yields an empty machine.
inline std::unique_ptr<platform::SimulatedMac> simulated_mac(const nlohmann::json& scenario) {
  auto parsed = platform::parse_scenario(scenario);
  EXPECT_TRUE(parsed.has_value()) << (parsed ? std::string() : parsed.error());
  return std::make_unique<platform::SimulatedMac>(parsed.value_or(platform::Scenario{}));
}

inline std::string scenario_path(const std::string& name) {
  return std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/" + name;
}

}  // namespace olvy_os::testing
