#pragma once

#include <string>

#include "command/context.hpp"

// The shell commands a page calls about its own window and for the system
// opener: the page zoom, the screen's scale and opening an address.
namespace olvy_os::facilities::commands {

// "plugin:webview|set_webview_zoom": sets the calling window's page zoom to
// `value` (1.0 is 100%). Refuses a value that is not a positive number.
command::Result<void> set_webview_zoom(const command::CommandContext& ctx, double value);

// "plugin:window|scale_factor": device pixels per logical pixel of the screen
// the calling window is on.
command::Result<double> scale_factor(const command::CommandContext& ctx);

// "plugin:shell|open": hands `path` to the system opener when it is a web,
// mail or telephone address; anything else (files, scripts) is refused.
command::Result<void> shell_open(const command::CommandContext& ctx, std::string path);

}  // namespace olvy_os::facilities::commands
