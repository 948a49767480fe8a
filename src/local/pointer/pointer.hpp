#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class InputPosting;
struct Point;
}  // namespace olvy_os::platform

// One click (single or double) or one scroll-wheel movement at a normalized
// point of a monitor, posted straight to the process whose window is there.
// The bodies of the pointer commands; they run after the driving gate, on the
// blocking pool, and may wait there for consent cards.
namespace olvy_os::local::pointer {

inline constexpr std::int64_t max_scroll_lines = 40;

// A sentence saying what was clicked where, or the refusal.
std::expected<std::string, std::string> click_at_blocking(const command::App& app,
                                                          const std::optional<std::string>& monitor,
                                                          double nx, double ny, bool double_click,
                                                          const std::optional<std::string>& actor);

// A sentence saying how far and which way it scrolled, or the refusal. dy
// positive scrolls up, dx positive scrolls left.
std::expected<std::string, std::string> scroll_at_blocking(
    const command::App& app, const std::optional<std::string>& monitor, double nx, double ny,
    std::int64_t dy, std::int64_t dx, const std::optional<std::string>& actor);

// The distance checks of a scroll, made before anything is asked.
std::expected<void, std::string> check_scroll_distances(std::int64_t dy, std::int64_t dx);

// A fraction as a whole percentage, an exact half going to the even neighbour.
long long whole_percent(double fraction);

// A left-button down and up at `at` with `click_state`. False when an event
// could not be created; a button already down is then released before
// returning, so it is never left held.
bool post_click(platform::InputPosting& input, std::int32_t pid, const platform::Point& at,
                std::int64_t click_state);

}  // namespace olvy_os::local::pointer
