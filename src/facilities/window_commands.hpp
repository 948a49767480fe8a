#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"

// The shell commands a page calls about windows and for the system opener:
// the page zoom, the screen's scale, opening an address, the windows the
// interface opens at run time, and events between windows.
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

// "plugin:webview|create_webview_window" {options}: opens a window the
// interface asks for. `options` holds `label`, `url`, `title`, `width`,
// `height`, `minWidth`, `minHeight`, `x`, `y`, `center`, `decorations`,
// `resizable`, `visible`, `focus` and `alwaysOnTop`. Labels are
// "detached-<name>" (`url` a path of the app's pages) or "oauth-<name>" (`url`
// an http or https address without credentials); names are ASCII letters,
// digits, "-" and "_". Sizes and positions are logical pixels.
command::Result<void> create_webview_window(const command::CommandContext& ctx,
                                            command::JsonObject options);

// "plugin:window|destroy" and "plugin:window|close": the window `label`, else
// the caller's. Destroying never asks the page; closing is the window's own
// close request, which a page that takes close requests receives instead.
// Both finish after the answer.
command::Result<void> window_destroy(const command::CommandContext& ctx,
                                     command::opt<std::string> label);
command::Result<void> window_close(const command::CommandContext& ctx,
                                   command::opt<std::string> label);

// "plugin:window|outer_position" {x, y} and "plugin:window|outer_size"
// {width, height}: the window with its frame, in device pixels.
command::Result<nlohmann::ordered_json> outer_position(const command::CommandContext& ctx,
                                                       command::opt<std::string> label);
command::Result<nlohmann::ordered_json> outer_size(const command::CommandContext& ctx,
                                                   command::opt<std::string> label);

// "plugin:window|title" and "plugin:window|set_title".
command::Result<std::string> window_title(const command::CommandContext& ctx,
                                          command::opt<std::string> label);
command::Result<void> set_window_title(const command::CommandContext& ctx, std::string title,
                                       command::opt<std::string> label);

// "plugin:window|get_all_windows": the labels of the open windows.
command::Result<std::vector<std::string>> get_all_windows(const command::CommandContext& ctx);

// "plugin:event|emit_to": sends `event` with `payload` to the page of window
// `target`. Names beginning "shell:" are the shell's own and are refused.
command::Result<void> emit_to(const command::CommandContext& ctx, std::string target,
                              std::string event, command::opt<command::JsonObject> payload);

// "plugin:event|listen": pages hear every event sent to them without asking;
// listening for "shell:close-requested" makes the caller's page take its
// window's close requests. Answers a number naming the listener.
command::Result<std::uint64_t> event_listen(const command::CommandContext& ctx, std::string event);

}  // namespace olvy_os::facilities::commands
