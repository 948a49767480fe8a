/*
 * Posts one click or one scroll to the process under a point, and answers with a sentence saying
 * what was done or why not. Both entry points take the same path: resolve the target, look at STOP
 * again, look for secure input, then post while a driving indicator is alive. The order matters
 * because resolving can wait on consent cards, so anything that may change meanwhile is read after
 * it and just before the event. A step that fails returns its text at once, and nothing is posted
 * after it.
 */
#include "local/pointer/pointer.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/driving.hpp"
#include "local/act/indicator.hpp"
#include "local/pointer/target.hpp"
#include "platform/services.hpp"

namespace olvy_os::local::pointer {
namespace {

// Horizontal distance counts only when dy is zero: (0, 5) reads "left" and (0, -5) reads "right".
// Two zeros would also read "right", but check_scroll_distances has refused them before the
// sentence is built.
std::string_view scroll_direction(std::int64_t dy, std::int64_t dx) {
  if (dy > 0) return "up";
  if (dy < 0) return "down";
  return dx > 0 ? "left" : "right";
}

}  // namespace

// Works out 0.125 as 12.5 and then 12, but 0.375 as 37.5 and then 38. The click sentence calls it
// only after the fractions have passed the range test in target resolution, so there it yields 0
// to 100.
long long whole_percent(double fraction) {
  // nearbyint in the default rounding mode rounds a half to even, which
  // std::round would not.
  return static_cast<long long>(std::nearbyint(fraction * 100.0));
}

// Each axis is judged alone and both ends are allowed: 40 with -40 passes, while 41 on either axis
// is refused. A refused distance is never cut down to the limit, so the caller learns that nothing
// moved.
std::expected<void, std::string> check_scroll_distances(std::int64_t dy, std::int64_t dx) {
  if (dy == 0 && dx == 0) {
    return std::unexpected(std::string("Nothing to scroll — both distances are zero."));
  }
  // Compared as signed bounds: the magnitude of the most negative value would overflow.
  auto beyond = [](std::int64_t d) { return d < -max_scroll_lines || d > max_scroll_lines; };
  if (beyond(dy) || beyond(dx)) {
    return std::unexpected(
        fmt::format("That is further than one scroll goes (max {} lines) — scroll again for more.",
                    max_scroll_lines));
  }
  return {};
}

// If the press cannot be posted there is nothing to undo and the release is skipped. If the
// release fails once, the result is false even when the second try works, since its outcome is
// dropped on purpose.
bool post_click(platform::InputPosting& input, std::int32_t pid, const platform::Point& at,
                std::int64_t click_state) {
  using platform::MouseEventType;
  if (!input.post_mouse(pid, {MouseEventType::left_down, at, click_state})) return false;
  const platform::MouseEvent up{MouseEventType::left_up, at, click_state};
  if (input.post_mouse(pid, up)) return true;
  // The button is down in the target: one more try at its release rather than
  // leaving it held.
  (void)input.post_mouse(pid, up);
  return false;
}

std::expected<std::string, std::string> click_at_blocking(const command::App& app,
                                                          const std::optional<std::string>& monitor,
                                                          double nx, double ny, bool double_click,
                                                          const std::optional<std::string>& actor) {
  auto target = resolve_pointer_target(app, monitor, "click in", nx, ny, actor);
  if (!target) return std::unexpected(std::move(target.error()));
  // The cards and look-ups since the gate took time: STOP may be on by now.
  if (auto running = act::refuse_if_stopped(app); !running) {
    return std::unexpected(std::move(running.error()));
  }
  // Read after the cards, because a password prompt can open while the user is still answering
  // one.
  if (app.machine().secure_input.secure_input_enabled()) {
    return std::unexpected(
        std::string("A password prompt has secure input right now — refusing to click."));
  }
  // Declared outside the block so that the indicator is gone before either outcome is put into
  // words.
  bool posted = false;
  {
    act::DrivingIndicator indicator(app, fmt::format("Clicking in {}", target->app.name), actor);
    auto& input = app.machine().input;
    const auto pid = static_cast<std::int32_t>(target->app.pid);
    // A double click is two full press and release pairs, with click state 1 and then 2, which is
    // how macOS tells the second click from a new single one. The short circuit keeps the second
    // pair from going out after a failed first.
    posted = post_click(input, pid, target->point, 1) &&
             (!double_click || post_click(input, pid, target->point, 2));
  }
  if (!posted) return std::unexpected(std::string("macOS could not create the mouse event."));
  return fmt::format("{} at {}% across, {}% down {} in {}.",
                     double_click ? "Double-clicked" : "Clicked", whole_percent(nx),
                     whole_percent(ny), target->display.label, target->app.name);
}

std::expected<std::string, std::string> scroll_at_blocking(
    const command::App& app, const std::optional<std::string>& monitor, double nx, double ny,
    std::int64_t dy, std::int64_t dx, const std::optional<std::string>& actor) {
  // Runs before the target is resolved, so a distance that can never be posted does not raise a
  // consent card. The narrowing casts and the negations further down also rely on it.
  if (auto checked = check_scroll_distances(dy, dx); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  auto target = resolve_pointer_target(app, monitor, "scroll in", nx, ny, actor);
  if (!target) return std::unexpected(std::move(target.error()));
  // The cards and look-ups since the gate took time: STOP may be on by now.
  if (auto running = act::refuse_if_stopped(app); !running) {
    return std::unexpected(std::move(running.error()));
  }
  if (app.machine().secure_input.secure_input_enabled()) {
    return std::unexpected(
        std::string("A password prompt has secure input right now — refusing to scroll."));
  }
  bool posted = false;
  {
    act::DrivingIndicator indicator(app, fmt::format("Scrolling in {}", target->app.name), actor);
    // Both distances are within ±40 here, so they fit the wheels' 32 bits.
    posted = app.machine().input.post_scroll(
        static_cast<std::int32_t>(target->app.pid),
        {target->point, static_cast<std::int32_t>(dy), static_cast<std::int32_t>(dx)});
  }
  if (!posted) return std::unexpected(std::string("macOS could not create the scroll event."));
  // Negating is free of overflow because both values lie within 40 of zero. With dy = -3 and dx =
  // 0 this gives 3, and the sentence says "3 lines down".
  const std::int64_t lines = std::max(dy < 0 ? -dy : dy, dx < 0 ? -dx : dx);
  return fmt::format("Scrolled {} line{} {} in {} on {}.", lines, lines == 1 ? "" : "s",
                     scroll_direction(dy, dx), target->app.name, target->display.label);
}

}  // namespace olvy_os::local::pointer
