/*
 * Puts the click and scroll commands in front of the blocking pointer functions, filling in
 * left-out arguments and giving `guarded` a failure label for each. Monitor and actor are passed
 * on as they came, present or not.
 */
#include "local/pointer/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/pointer/pointer.hpp"

namespace olvy_os::local::pointer::commands {

using command::guarded;

command::Result<std::string> local_click_at(const command::CommandContext& ctx,
                                            command::opt<std::string> monitor, double nx, double ny,
                                            command::opt<bool> double_click,
                                            command::opt<std::string> actor) {
  return guarded("Click failed", [&] {
    // A left-out double_click means a single click.
    return click_at_blocking(ctx.app, monitor, nx, ny, double_click.value_or(false), actor);
  });
}

command::Result<std::string> local_scroll_at(const command::CommandContext& ctx,
                                             command::opt<std::string> monitor,
                                             command::opt<double> nx, command::opt<double> ny,
                                             std::int64_t dy, command::opt<std::int64_t> dx,
                                             command::opt<std::string> actor) {
  return guarded("Scroll failed", [&] {
    // Each coordinate is filled in on its own: nx 0.2 without ny scrolls at 0.2 and 0.5. A
    // left-out dx becomes 0.
    return scroll_at_blocking(ctx.app, monitor, nx.value_or(0.5), ny.value_or(0.5), dy,
                              dx.value_or(0), actor);
  });
}

}  // namespace olvy_os::local::pointer::commands
