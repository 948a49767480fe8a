#pragma once

#include <cstdint>
#include <string>

#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::pointer {

// Each runs the driving gate on the runtime's thread, then its blocking body
// on the blocking pool, and answers the body's sentence.

// A click (double when `double_click` is true) at nx, ny of a monitor.
asio::awaitable<main::Result<std::string>> local_click_at(const main::CommandContext& ctx,
                                                          main::opt<std::string> monitor, double nx,
                                                          double ny, main::opt<bool> double_click,
                                                          main::opt<std::string> actor);

// A scroll of dy (and dx) lines at nx, ny of a monitor, its middle by default.
asio::awaitable<main::Result<std::string>> local_scroll_at(const main::CommandContext& ctx,
                                                           main::opt<std::string> monitor,
                                                           main::opt<double> nx,
                                                           main::opt<double> ny, std::int64_t dy,
                                                           main::opt<std::int64_t> dx,
                                                           main::opt<std::string> actor);

}  // namespace olvy_os::local::pointer
