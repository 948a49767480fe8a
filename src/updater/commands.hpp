#pragma once

#include <cstdint>
#include <optional>

#include "command/context.hpp"
#include "updater/updater.hpp"

// The updater's shell commands, as the page's update watch calls them.
namespace olvy_os::updater::commands {

// "plugin:updater|check": the release offered by the update endpoint, or null.
// `headers` holds only "X-Olvy-..." names with plain one-line values.
command::Result<std::optional<Offer>> check(const command::CommandContext& ctx,
                                            command::opt<command::JsonObject> headers);

// "plugin:updater|download_and_install": downloads, verifies and installs the
// release of `rid`, then restarts the program.
command::Result<void> download_and_install(const command::CommandContext& ctx, std::int64_t rid);

}  // namespace olvy_os::updater::commands
