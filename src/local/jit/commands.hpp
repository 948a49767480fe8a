#pragma once

#include <string>

#include "command/context.hpp"

// The consent-card commands; both run on the blocking pool.
namespace olvy_os::local::jit::commands {

// The user's answer to a consent card.
command::Result<void> local_grant_request_respond(const command::CommandContext& ctx,
                                                  std::string nonce, bool allow);

// The interface asks for access to a folder itself; may wait for a card.
command::Result<void> local_ensure_folder(const command::CommandContext& ctx, std::string path,
                                          std::string action);

}  // namespace olvy_os::local::jit::commands
