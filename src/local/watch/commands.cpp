/*
 * Runs the screen watch: starting one checks permission and the STOP state, puts a new session in
 * place and spawns a detached loop that captures, merges the frames into that session and pauses.
 * The loop and the session share one atomic stop flag; setting it is how a replaced or stopped
 * session makes its loop leave. When the loop finds its own reason to end, it records that reason
 * in the session and sends the interface an inactive event. The remaining commands read the shared
 * session or drop it, and never touch the loop directly.
 */
#include "local/watch/commands.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/host_events.hpp"
#include "local/act/driving.hpp"
#include "local/apps.hpp"
#include "local/jit/cards.hpp"
#include "local/vision/capture.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::watch {
namespace {

constexpr std::string_view watching_event = command::host_events::watching;
constexpr std::string_view login_window_bundle_id = "com.apple.loginwindow";
// Compared with a strict greater-than, so the watch ends from 1,800,000 ms on, which is 30
// minutes. The test runs once per pass, so the real end can come a capture and a pause later.
constexpr std::uint64_t max_watch_ms = 1'799'999;
constexpr int max_failures_in_a_row = 5;

// Waits with the swapped-in sleep if the app state holds one, else with an asio timer. Neither
// wait looks at the stop flag, so a stopped loop stays alive until its pause is over.
asio::awaitable<void> pause(const command::App& app, std::chrono::milliseconds duration) {
  auto& pacer = app.state<Pacer>();
  if (pacer.sleep) {
    co_await pacer.sleep(duration);
    co_return;
  }
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

// Ends the session from its own loop and tells the interface.
void stop_self(const command::App& app, std::string_view reason,
               const std::optional<std::string>& actor) {
  // The session ends before the event goes out, so a listener that asks for the status in response
  // already finds it inactive.
  end_session(reason);
  emit_watch(app, false, actor);
}

// Counts a loop from its spawning until its frame is gone, so a loop that
// has not run yet is counted too.
class LoopToken {
 public:
  LoopToken() { loop_started(); }
  // Passing the token into the coroutine moves it into the frame. The moved-from token gives up
  // ownership, so the loop is counted down once and not once per copy of the token.
  LoopToken(LoopToken&& other) noexcept : owns_(std::exchange(other.owns_, false)) {}
  LoopToken& operator=(LoopToken&&) = delete;
  ~LoopToken() {
    if (owns_) loop_ended();
  }

 private:
  bool owns_ = true;
};

// The loop is detached and outlives the command that spawned it, so it takes its settings by
// value; the app is held by reference and must outlive the loop. It ends silently when its flag is
// set or the merge is turned down, and through stop_self when it finds the reason itself.
asio::awaitable<void> watch_loop(LoopToken /*running*/, const command::App& app,
                                 std::shared_ptr<std::atomic<bool>> stop_flag,
                                 std::optional<std::string> monitor,
                                 std::optional<std::string> actor, std::uint64_t interval_ms) {
  const platform::Services& machine = app.machine();
  int failures = 0;
  while (true) {
    // Silent, because whoever set the flag already told the interface: a stop sends the inactive
    // event and a new start sends an active one.
    if (stop_flag->load()) co_return;
    if (act::driving_gate(app).stopped()) {
      stop_self(app, "the user hit STOP", actor);
      co_return;
    }
    if (!machine.permissions.screen_capture_allowed()) {
      stop_self(app, "Screen Recording permission was turned off", actor);
      co_return;
    }
    auto front = apps::frontmost_app(machine.running_applications);
    if (front && front->bundle_id == login_window_bundle_id) {
      stop_self(app, "the screen was locked", actor);
      co_return;
    }
    if (auto started = session_started_at()) {
      const std::uint64_t now = now_ms(machine.clock);
      // A wall clock set back before the start would wrap the unsigned difference to a huge value
      // and end the watch at once; it counts as 0 elapsed instead.
      const std::uint64_t elapsed = now > *started ? now - *started : 0;
      if (elapsed > max_watch_ms) {
        stop_self(app, "it reached the 30-minute limit for one watch", actor);
        co_return;
      }
    }
    // The monitor is copied, since the next pass needs it again. Exceptions become an error value,
    // so a throwing capture counts as one failed pass instead of ending the coroutine without a
    // reason.
    auto work = [&app, monitor]() -> std::expected<vision::CaptureResult, std::string> {
      try {
        return vision::capture_screen_blocking(app, monitor);
      } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
      } catch (...) {
        return std::unexpected(std::string("unknown failure"));
      }
    };
    auto captured = co_await app.runtime().run_blocking(std::move(work));
    if (!captured) {
      // Counts failures in a row: four failures and then a success start again from 0, while the
      // fifth in a row ends the watch.
      if (++failures >= max_failures_in_a_row) {
        stop_self(app, "the screen could not be read several times in a row", actor);
        co_return;
      }
    } else {
      failures = 0;
      std::optional<std::string> front_app;
      if (auto other = apps::frontmost_other_app(machine.running_applications, machine.windows,
                                                 machine.running_applications.own_pid())) {
        front_app = other->name;
      }
      const std::uint64_t now = now_ms(machine.clock);
      std::vector<CachedFrame> frames;
      for (auto& display : captured->displays) {
        // Filled in the order of the struct's fields; the last two zeros are the change number,
        // given out by the merge, and the fingerprint, set just below.
        CachedFrame frame{display.monitor,
                          std::move(display.label),
                          std::move(display.png_base64),
                          display.width,
                          display.height,
                          std::move(display.refused),
                          now,
                          0,
                          0};
        // Needs the picture or refusal already in the frame, and must come before the frame is
        // moved into the list.
        frame.fingerprint = fingerprint(frame);
        frames.push_back(std::move(frame));
      }
      // False means the session was ended or replaced while the capture ran; these frames are
      // dropped.
      if (!merge_pass(stop_flag, std::move(frames), std::move(front_app), machine.clock)) {
        co_return;
      }
    }
    // The interval is added to the capture time: a 300 ms capture with an interval of 1000 gives a
    // pass about every 1300 ms.
    co_await pause(app, std::chrono::milliseconds(interval_ms));
  }
}

}  // namespace

void emit_watch(const command::App& app, bool active, std::optional<std::string> actor) {
  nlohmann::ordered_json payload;
  to_json(payload, WatchingEvent{active, std::move(actor)});
  try {
    app.emit(std::string(watching_event), std::move(payload));
  } catch (...) {
    // The interface misses one banner update; the watch itself is unaffected.
  }
}

std::uint64_t clamp_interval(std::optional<std::uint64_t> interval_ms) {
  // No value gives 1000; 0 is raised to 250 and 60000 is lowered to 10000.
  if (!interval_ms) return default_interval_ms;
  return std::clamp(*interval_ms, min_interval_ms, max_interval_ms);
}

}  // namespace olvy_os::local::watch

namespace olvy_os::local::watch::commands {

asio::awaitable<command::Result<WatchStatus>> local_watch_start(
    const command::CommandContext& ctx, command::opt<std::uint64_t> interval_ms,
    command::opt<std::string> monitor, command::opt<std::string> actor) {
  const command::App& app = ctx.app;
  auto check = [&app]() -> std::expected<void, std::string> {
    try {
      return jit::ensure_screen_recording(app, "watch the screen");
    } catch (const std::exception& e) {
      return std::unexpected(fmt::format("Permission check failed: {}", e.what()));
    } catch (...) {
      return std::unexpected(std::string("Permission check failed: unknown failure"));
    }
  };
  auto allowed = co_await app.runtime().run_blocking(std::move(check));
  if (!allowed) co_return std::unexpected(allowed.error());
  // Read after the permission check has been awaited, so a STOP hit during that wait still
  // prevents the start.
  if (act::driving_gate(app).stopped()) {
    co_return std::unexpected(std::string(
        "The user hit STOP — Kesh is not watching this Mac until they resume from the driving "
        "indicator."));
  }
  const std::uint64_t interval = clamp_interval(interval_ms);
  auto stop_flag = std::make_shared<std::atomic<bool>>(false);
  Session fresh;
  fresh.monitor = monitor;
  fresh.actor = actor;
  fresh.stop_flag = stop_flag;
  fresh.interval_ms = interval;
  fresh.started_at_ms = now_ms(app.machine().clock);
  // Must come before the spawn: the loop may run at once on another thread, and its first merge
  // needs this session to be the current one.
  replace_session(std::move(fresh));
  // The token is built here, so the loop is counted before its first step.
  asio::co_spawn(app.runtime().io(),
                 watch_loop(LoopToken{}, app, stop_flag, monitor, actor, interval), asio::detached);
  emit_watch(app, true, actor);
  co_return current_status();
}

// Sends the inactive event even when there was no session, then with no actor.
command::Result<WatchStatus> local_watch_stop(const command::CommandContext& ctx) {
  std::optional<std::string> actor;
  WatchStatus status = stop_session(actor);
  emit_watch(ctx.app, false, std::move(actor));
  return status;
}

command::Result<WatchStatus> local_watch_status(const command::CommandContext& /*ctx*/) {
  return current_status();
}

command::Result<std::vector<WatchNote>> local_watch_notes(const command::CommandContext& /*ctx*/) {
  return session_notes();
}

command::Result<nlohmann::ordered_json> local_watch_latest(const command::CommandContext& /*ctx*/) {
  auto frames = latest_frames();
  // Null also covers a watch that has just started and has not merged its first pass.
  if (!frames) return nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& frame : *frames) {
    nlohmann::ordered_json item;
    to_json(item, frame);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace olvy_os::local::watch::commands
