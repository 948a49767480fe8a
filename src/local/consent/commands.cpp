/*
 * Thin adapters from the command layer to the grant functions: arguments and results pass through
 * unchanged, and only granting uses the context, to reach the machine's services.
 */
#include "local/consent/commands.hpp"

#include "command/app.hpp"
#include "local/consent/app_grants.hpp"

namespace olvy_os::local::consent::commands {

command::Result<AppGrant> local_grant_app(const command::CommandContext& ctx, std::string app) {
  return grant_running_app(ctx.app.machine(), app);
}

command::Result<void> local_revoke_app(const command::CommandContext& /*ctx*/,
                                       std::string bundle_id) {
  return revoke_app(bundle_id);
}

command::Result<std::vector<AppGrant>> local_list_app_grants(
    const command::CommandContext& /*ctx*/) {
  return list_app_grants();
}

}  // namespace olvy_os::local::consent::commands
