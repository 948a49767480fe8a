#pragma once

#include <string>

#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::input {

// Each runs the driving gate on the runtime's thread, then its blocking body
// on the blocking pool, and answers the body's sentence.

// Types `text` into the running application `app` names.
asio::awaitable<main::Result<std::string>> local_type_text(const main::CommandContext& ctx,
                                                           std::string app, std::string text,
                                                           main::opt<std::string> actor);

// Presses one key chord ("cmd+shift+t") in the running application `app` names.
asio::awaitable<main::Result<std::string>> local_press_keys(const main::CommandContext& ctx,
                                                            std::string app, std::string chord,
                                                            main::opt<std::string> actor);

}  // namespace olvy_os::local::input
