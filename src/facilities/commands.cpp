/*
 * Answers three small page commands directly from the command context: version text, shell and
 * updater state are all reached through `ctx.app`, and only releasing a resource can answer with
 * an error, when no such id is held.
 */
#include "facilities/commands.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "shell/shell.hpp"
#include "updater/updater.hpp"

namespace olvy_os::facilities::commands {

command::Result<std::string> app_version(const command::CommandContext& ctx) {
  return ctx.app.context().identity.version_text;
}

command::Result<void> process_restart(const command::CommandContext& ctx) {
  ctx.app.shell().restart();
  return {};
}

command::Result<void> resources_close(const command::CommandContext& ctx, std::int64_t rid) {
  if (!ctx.app.state<updater::Updater>().close(rid)) {
    return std::unexpected(fmt::format("No resource has the id {}.", rid));
  }
  return {};
}

}  // namespace olvy_os::facilities::commands
