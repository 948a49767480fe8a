#pragma once

#include <string>

#include "command/context.hpp"

namespace olvy_os::local::act::commands {

// The driving indicator's STOP button. Never fails.
command::Result<void> local_panic_stop(const command::CommandContext& ctx);

// The driving indicator's resume button. Never fails.
command::Result<void> local_driving_resume(const command::CommandContext& ctx);

// Presses a control found by its locator. Its row runs the driving gate on the
// runtime's thread first; this body runs on the blocking pool.
command::Result<std::string> local_click_element(const command::CommandContext& ctx,
                                                 std::string app, std::string locator,
                                                 command::opt<std::string> actor);

// Brings a running application forward or launches an installed one. Runs on
// the main thread: the driving gate, the indicator and the opener are all
// called from here.
command::Result<std::string> local_open_app(const command::CommandContext& ctx, std::string app,
                                            command::opt<std::string> actor);

// Opens a file or folder in its default application. Gated row: the driving
// gate on the runtime's thread, this body on the blocking pool.
command::Result<std::string> local_open_path(const command::CommandContext& ctx, std::string path,
                                             command::opt<std::string> actor);

// Writes a whole text file. Gated row, as local_open_path.
command::Result<std::string> local_write_file(const command::CommandContext& ctx, std::string path,
                                              std::string content, command::opt<std::string> actor);

}  // namespace olvy_os::local::act::commands
