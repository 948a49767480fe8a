#pragma once

#include <string>

#include "command/context.hpp"

// The keyboard commands. Their rows run the driving gate on the runtime's
// thread first; these bodies run on the blocking pool and answer a sentence.
namespace olvy_os::local::input::commands {

// Types `text` into the running application `app` names.
command::Result<std::string> local_type_text(const command::CommandContext& ctx, std::string app,
                                             std::string text, command::opt<std::string> actor);

// Presses one key chord ("cmd+shift+t") in the running application `app` names.
command::Result<std::string> local_press_keys(const command::CommandContext& ctx, std::string app,
                                              std::string chord, command::opt<std::string> actor);

}  // namespace olvy_os::local::input::commands
