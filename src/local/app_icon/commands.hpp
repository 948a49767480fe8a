#pragma once

#include <optional>
#include <string>

#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::app_icon::commands {

// One application's icon as a PNG data URL, or null when it has none.
asio::awaitable<command::Result<std::optional<std::string>>> local_app_icon(
    const command::CommandContext& ctx, std::string app);

}  // namespace olvy_os::local::app_icon::commands
