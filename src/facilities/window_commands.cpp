#include "facilities/window_commands.hpp"

#include <cmath>

#include <fmt/format.h>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "shell/shell.hpp"

namespace olvy_os::facilities::commands {
namespace {

// The calling window, or the sentence saying it is gone.
command::Result<shell::Window*> calling_window(const command::CommandContext& ctx) {
  shell::Window* window = ctx.app.shell().window(ctx.caller.window_label);
  if (window == nullptr) {
    return std::unexpected(
        fmt::format("The window '{}' is not open any more.", ctx.caller.window_label));
  }
  return window;
}

}  // namespace

command::Result<void> set_webview_zoom(const command::CommandContext& ctx, double value) {
  if (!std::isfinite(value) || value <= 0) {
    return std::unexpected(fmt::format("A page zoom must be a positive number, not {}.", value));
  }
  auto window = calling_window(ctx);
  if (!window) return std::unexpected(window.error());
  (*window)->set_zoom(value);
  return {};
}

command::Result<double> scale_factor(const command::CommandContext& ctx) {
  auto window = calling_window(ctx);
  if (!window) return std::unexpected(window.error());
  return (*window)->scale_factor();
}

command::Result<void> shell_open(const command::CommandContext& ctx, std::string path) {
  // The address is not repeated: it may carry private text.
  if (!context::opener_allows(path)) {
    return std::unexpected(
        std::string("Only web, mail and telephone addresses can be opened; this one was refused."));
  }
  if (auto opened = ctx.app.shell().open(path); !opened) return std::unexpected(opened.error());
  return {};
}

}  // namespace olvy_os::facilities::commands
