/*
 * Passes the two keyboard commands to type_text_blocking and press_keys_blocking, each run through
 * guarded with its own failure label.
 */
#include "local/input/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/input/keyboard.hpp"

namespace olvy_os::local::input::commands {

using command::guarded;

command::Result<std::string> local_type_text(const command::CommandContext& ctx, std::string app,
                                             std::string text, command::opt<std::string> actor) {
  // The lambda borrows the parameters by reference, so it may run only while this call is still
  // active.
  return guarded("Type failed", [&] { return type_text_blocking(ctx.app, app, text, actor); });
}

command::Result<std::string> local_press_keys(const command::CommandContext& ctx, std::string app,
                                              std::string chord, command::opt<std::string> actor) {
  return guarded("Key press failed",
                 [&] { return press_keys_blocking(ctx.app, app, chord, actor); });
}

}  // namespace olvy_os::local::input::commands
