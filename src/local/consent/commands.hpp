#pragma once

#include <string>
#include <vector>

#include "command/context.hpp"
#include "local/consent/app_grant.hpp"

// The application-grant commands of the machine pane.
namespace olvy_os::local::consent::commands {

// `app`: a running application's name or bundle identifier. Waits: the whole
// body runs on the blocking pool, since it runs the signing tools twice.
command::Result<AppGrant> local_grant_app(const command::CommandContext& ctx, std::string app);

// `bundleId`. Sync. Fails only when the grant file is damaged or could not
// be written, so a grant that is still there is never reported as removed.
command::Result<void> local_revoke_app(const command::CommandContext& ctx, std::string bundle_id);

// No arguments. Sync; never fails (a missing or damaged file lists nothing).
command::Result<std::vector<AppGrant>> local_list_app_grants(const command::CommandContext& ctx);

}  // namespace olvy_os::local::consent::commands
