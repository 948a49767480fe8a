/*
 * Connects the interface to the consent cards: one command hands the user's answer to the
 * registry, the other checks a folder and may wait on a card. Each gives `guarded` its own failure
 * label.
 */
#include "local/jit/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/jit/cards.hpp"
#include "local/jit/registry.hpp"

namespace olvy_os::local::jit::commands {

using command::guarded;

command::Result<void> local_grant_request_respond(const command::CommandContext& ctx,
                                                  std::string nonce, bool allow) {
  const command::App& app = ctx.app;
  return guarded("Grant response failed", [&] {
    // The registry decides whether apply_grant runs: a refusal or an expired nonce does not reach
    // it.
    return registry(app).respond(
        nonce, allow,
        [&app](GrantKind kind, const std::string& subject, const std::string& display_name) {
          return apply_grant(app, kind, subject, display_name);
        });
  });
}

command::Result<void> local_ensure_folder(const command::CommandContext& ctx, std::string path,
                                          std::string action) {
  return guarded("Folder check failed", [&] { return ensure_folder(ctx.app, path, action); });
}

}  // namespace olvy_os::local::jit::commands
