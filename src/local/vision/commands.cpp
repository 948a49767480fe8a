/*
 * Serves screen captures and the Screen Recording permission to callers of the command layer. A
 * capture tries the watch session's frames first and moves to the blocking pool only when they
 * give no answer. The permission commands run directly on the calling thread and keep no state
 * between calls.
 */
#include "local/vision/commands.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/watch/frames.hpp"
#include "log/log.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::vision::commands {
namespace {

constexpr std::string_view log_target = "olvy_os::local::vision";
constexpr std::string_view screen_recording_pane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

// Frames of a running watch at most this old answer instead of a new capture.
constexpr std::uint64_t cached_frame_max_age_ms = 600;

}  // namespace

asio::awaitable<command::Result<CaptureResult>> local_capture_screen(
    const command::CommandContext& ctx, command::opt<std::string> monitor) {
  // Both steps must succeed: recent frames that do not answer `monitor` fall through to a new
  // capture. A cached answer returns before any permission request is made.
  if (auto frames = watch::fresh_frames(cached_frame_max_age_ms, ctx.app.machine().clock)) {
    if (auto cached = from_cached(*frames, monitor, ctx.app.machine().displays)) {
      co_return std::move(*cached);
    }
  }
  const command::App& app = ctx.app;
  // `monitor` is copied into the task, but `app` is held by reference and must outlive the work on
  // the pool thread.
  auto work = [&app, monitor]() -> command::Result<CaptureResult> {
    return command::guarded("Screen capture failed", [&]() -> command::Result<CaptureResult> {
      auto captured = capture_screen_blocking(app, monitor);
      if (!captured) {
        // The failure is logged here and still returned to the caller below.
        log::warn(log_target, fmt::format("[machine] screen capture failed: {}", captured.error()));
      }
      return captured;
    });
  };
  auto task = ctx.app.runtime().run_blocking(std::move(work));
  command::Result<CaptureResult> result = co_await std::move(task);
  co_return result;
}

command::Result<bool> local_screen_recording_status(const command::CommandContext& ctx) {
  return ctx.app.machine().permissions.screen_capture_allowed();
}

command::Result<bool> local_screen_recording_request(const command::CommandContext& ctx) {
  // A denial is a successful result holding false, not an error.
  bool granted = ctx.app.machine().permissions.request_screen_capture();
  log::info(log_target, fmt::format("[machine] Screen Recording requested — granted={}", granted));
  return granted;
}

command::Result<void> local_open_screen_recording_settings(const command::CommandContext& ctx) {
  if (auto opened = ctx.app.machine().opener.open(screen_recording_pane); !opened) {
    return std::unexpected(fmt::format("Could not open System Settings: {}", opened.error()));
  }
  return {};
}

}  // namespace olvy_os::local::vision::commands
