/*
 * Passes command arguments on to the functions that do the work. The STOP and resume commands act
 * on the driving gate directly and return success, while the commands that act on applications or
 * files run inside command::guarded with a sentence naming the failed operation. Their lambdas
 * capture by reference, so the body must finish before the command returns and its parameters go
 * away.
 */
#include "local/act/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/act/click_element.hpp"
#include "local/act/driving.hpp"
#include "local/act/open_app.hpp"
#include "local/act/paths.hpp"

namespace olvy_os::local::act::commands {

command::Result<void> local_panic_stop(const command::CommandContext& ctx) {
  panic_stop(ctx.app);
  return {};
}

command::Result<void> local_driving_resume(const command::CommandContext& ctx) {
  // Must not go through DrivingGate::check, which refuses while the flag is set and would keep a
  // stopped gate from being resumed.
  driving_resume(ctx.app);
  return {};
}

command::Result<std::string> local_click_element(const command::CommandContext& ctx,
                                                 std::string app, std::string locator,
                                                 command::opt<std::string> actor) {
  return command::guarded("Accessibility action failed",
                          [&] { return click_element_blocking(ctx.app, app, locator, actor); });
}

command::Result<std::string> local_open_app(const command::CommandContext& ctx, std::string app,
                                            command::opt<std::string> actor) {
  // The act:: qualifier is needed: the bare name would find this command itself instead of the
  // function of the same name.
  return command::guarded("Opening the app failed",
                          [&] { return act::local_open_app(ctx.app, app, actor); });
}

command::Result<std::string> local_open_path(const command::CommandContext& ctx, std::string path,
                                             command::opt<std::string> actor) {
  return command::guarded("Opening the path failed",
                          [&] { return open_path_blocking(ctx.app, path, actor); });
}

command::Result<std::string> local_write_file(const command::CommandContext& ctx, std::string path,
                                              std::string content,
                                              command::opt<std::string> actor) {
  return command::guarded("Writing the file failed",
                          [&] { return write_file_blocking(ctx.app, path, content, actor); });
}

}  // namespace olvy_os::local::act::commands
