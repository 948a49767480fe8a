#pragma once

#include <string>

#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::jit {

// The user's answer to a consent card; applied on the blocking pool.
asio::awaitable<main::Result<void>> local_grant_request_respond(const main::CommandContext& ctx,
                                                                std::string nonce, bool allow);

// The interface asks for access to a folder itself; may wait for a card.
asio::awaitable<main::Result<void>> local_ensure_folder(const main::CommandContext& ctx,
                                                        std::string path, std::string action);

}  // namespace olvy_os::local::jit
