/*
 * Finds which process a click or scroll would reach and whether it may be driven, refusing
 * whenever the answer is in doubt. The geometry step reads displays, windows and running
 * applications afresh on each call and keeps nothing between calls. The full resolution runs that
 * step twice, once before the consent step to know whom to ask about and once after it, and
 * compares the two process ids. What it hands back is the second reading.
 */
#include "local/pointer/target.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/jit/cards.hpp"
#include "local/screen/gate.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::pointer {
namespace {

// Used for two opposite purposes: a window on these layers may lack bounds without blocking the
// request, yet a point that lands on one is refused.
bool is_menu_bar_layer(std::int64_t layer) {
  return layer == 24 || layer == 25;
}

// Written so that a value that is not a number fails too.
bool is_fraction(double value) {
  return value >= 0.0 && value <= 1.0;
}

// The right and bottom edges are left out, so two windows that meet at x = 100 do not both claim
// that column: it belongs to the right-hand one. A rectangle of zero width or height contains no
// point.
bool contains(const display_map::Rect& r, const platform::Point& p) {
  return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// The list must not be empty, because the last fallback takes its front element; locate checks
// this first.
std::expected<display_map::DisplayInfo, std::string> choose_display(
    const std::vector<display_map::DisplayInfo>& displays,
    const std::optional<std::string>& monitor) {
  if (monitor && !text::trim(*monitor).empty()) {
    auto index = display_map::resolve_monitor(*monitor, displays);
    if (!index) return std::unexpected(std::move(index.error()));
    // The resolved number is matched against each display's own index field and is not used as a
    // position in the vector.
    auto found = std::ranges::find(displays, *index, &display_map::DisplayInfo::index);
    if (found == displays.end())
      return std::unexpected(std::string("That monitor just disconnected."));
    return *found;
  }
  auto main = std::ranges::find_if(displays, &display_map::DisplayInfo::is_main);
  return main != displays.end() ? *main : displays.front();
}

}  // namespace

std::expected<PointerTarget, std::string> locate(const platform::Services& machine,
                                                 const std::optional<std::string>& monitor,
                                                 double nx, double ny) {
  const auto displays = display_map::active_displays(machine.displays);
  if (displays.empty()) return std::unexpected(std::string("No displays could be enumerated."));
  auto display = choose_display(displays, monitor);
  if (!display) return std::unexpected(std::move(display.error()));
  if (!is_fraction(nx) || !is_fraction(ny)) return std::unexpected(std::string(out_of_range_text));

  // An empty list is taken as a failed read, not as a bare desktop, so it has its own message
  // instead of the one for a point with no window.
  const auto windows = display_map::window_list(machine.windows);
  if (windows.empty()) {
    return std::unexpected(
        std::string("The screen's window map could not be read just now, so nothing was clicked."));
  }
  const auto& b = display->bounds;
  // The display's origin is added because windows are placed in global coordinates. A display at x
  // = -1000 with a width of 1000 and nx = 0.25 gives x = -750.
  const platform::Point point{b.x + nx * b.w, b.y + ny * b.h};
  // Fail closed: a window whose position is unknown could be the one under the point.
  if (std::ranges::any_of(windows, [](const display_map::WindowRec& w) {
        return !w.bounds && !is_menu_bar_layer(w.layer);
      })) {
    return std::unexpected(std::string(
        "A window's position could not be verified, so nothing was clicked — it could be exactly "
        "under this point."));
  }
  // The first match is the front-most window only because the list runs front to back; sorting or
  // regrouping it would pick a covered window. Windows of every layer take part, so an overlay
  // above an application is what gets hit.
  auto hit = std::ranges::find_if(windows, [&](const display_map::WindowRec& w) {
    return w.bounds && contains(*w.bounds, point);
  });
  if (hit == windows.end()) return std::unexpected(std::string(moved_text));
  if (is_menu_bar_layer(hit->layer)) {
    return std::unexpected(
        std::string("That point is on the menu bar, which companions do not drive."));
  }
  if (hit->pid == machine.running_applications.own_pid()) {
    return std::unexpected(std::string("Olvy OS never drives its own window."));
  }
  // The window record supplies the pid, while the gates that follow need the name and bundle id,
  // so the owner has to be found among the running applications.
  const auto running = apps::running_apps(machine.running_applications);
  auto owner = std::ranges::find(running, hit->pid, &apps::RunningApp::pid);
  if (owner == running.end()) {
    return std::unexpected(
        std::string("The app under that point could not be identified, so it was not driven."));
  }
  return PointerTarget{*owner, std::move(*display), point};
}

std::expected<PointerTarget, std::string> resolve_pointer_target(
    const command::App& app, const std::optional<std::string>& monitor, std::string_view verb,
    double nx, double ny, const std::optional<std::string>& actor) {
  if (auto trusted = jit::ensure_accessibility(app, "click on this Mac"); !trusted) {
    return std::unexpected(std::move(trusted.error()));
  }
  auto target = locate(app.machine(), monitor, nx, ny);
  if (!target) return target;
  // Here a value means refusal, unlike the expected results around it. It comes before the grant
  // so that the user is not asked about an application that is off limits anyway.
  if (auto refused = screen::gate_app(target->app.bundle_id, target->app.name)) {
    return std::unexpected(std::move(*refused));
  }
  if (auto drivable = act::ensure_app_drivable(app, target->app.bundle_id, target->app.name,
                                               fmt::format("{} {}", verb, target->app.name), actor,
                                               target->app.pid);
      !drivable) {
    return std::unexpected(std::move(drivable.error()));
  }
  // The grant may have waited on a card while windows moved: post only where
  // the same process is still under the point.
  auto again = locate(app.machine(), monitor, nx, ny);
  if (!again) return again;
  // Only the process is compared, so another window of the same application is accepted. The grant
  // was given for the application, not for one window.
  if (again->app.pid != target->app.pid) {
    return std::unexpected(std::string(changed_while_asking_text));
  }
  // The fresh reading is returned because its point follows the display's present bounds, which
  // may have changed while a card was open.
  return again;
}

}  // namespace olvy_os::local::pointer
