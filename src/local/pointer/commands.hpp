#pragma once

#include <cstdint>
#include <string>

#include "command/context.hpp"

// The pointer commands. Their rows run the driving gate on the runtime's
// thread first; these bodies run on the blocking pool and answer a sentence.
namespace olvy_os::local::pointer::commands {

// A click (double when `double_click` is true) at nx, ny of a monitor.
command::Result<std::string> local_click_at(const command::CommandContext& ctx,
                                            command::opt<std::string> monitor, double nx, double ny,
                                            command::opt<bool> double_click,
                                            command::opt<std::string> actor);

// A scroll of dy (and dx) lines at nx, ny of a monitor, its middle by default.
command::Result<std::string> local_scroll_at(const command::CommandContext& ctx,
                                             command::opt<std::string> monitor,
                                             command::opt<double> nx, command::opt<double> ny,
                                             std::int64_t dy, command::opt<std::int64_t> dx,
                                             command::opt<std::string> actor);

}  // namespace olvy_os::local::pointer::commands
