#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/ax/ax.hpp"
#include "platform/geometry.hpp"

namespace olvy_os::command {
class App;
}

// The assistant's reading of the screen: the trees of the applications on
// each monitor or of one named application, the elements matching a text, and
// the running applications. Every body waits on other applications and may
// raise a consent card: blocking pool only.
namespace olvy_os::local::screen {

struct AppOnDisplay {
  std::string name;
  std::optional<ax::AxSnapshot> snapshot;  // key left out when absent
  std::optional<std::string> note;         // key left out when absent
};
void to_json(nlohmann::ordered_json& out, const AppOnDisplay& app);

struct DisplayApps {
  std::size_t monitor = 0;  // 1-based left to right; 0 when unknown
  std::string label;
  std::optional<olvy_os::platform::Rect> bounds;  // key left out when unknown
  std::vector<AppOnDisplay> apps;
};
void to_json(nlohmann::ordered_json& out, const DisplayApps& display);

struct ScreenView {
  std::vector<DisplayApps> displays;
  std::optional<std::string> note;  // null when absent
};
void to_json(nlohmann::ordered_json& out, const ScreenView& view);
// The same text the bridge writes for `to_json`, written straight from the view.
void append_json(std::string& out, const ScreenView& view);

// A matching element, flat, with an empty `children` list.
struct FoundElement {
  std::size_t monitor = 0;
  std::string app;
  ax::AxElement element;
};
void to_json(nlohmann::ordered_json& out, const FoundElement& found);

struct AppSummary {
  std::string name;
  std::optional<std::string> bundle_id;  // null when unknown
  std::int64_t pid = 0;
  bool readable = false;
};
void to_json(nlohmann::ordered_json& out, const AppSummary& summary);

// Elements read per describe call when none is asked for, and the most.
inline constexpr std::uint64_t default_budget = 500;
inline constexpr std::uint64_t max_budget = 2'000;

// Absent is the default, 0 is 1, and the most is `max_budget`.
std::size_t element_budget(std::optional<std::uint64_t> requested);

std::expected<ScreenView, std::string> describe_screen_blocking(
    const command::App& app, const std::optional<std::string>& app_query,
    std::optional<std::uint64_t> max_elements, const std::optional<std::string>& monitor);

// Appends, in pre-order, every element whose name, role and value joined with
// spaces and lower-cased contain `lowered_query`, each with no children.
void collect_matches(const std::vector<ax::AxElement>& elements, const std::string& lowered_query,
                     std::vector<ax::AxElement>& out);

std::expected<std::vector<FoundElement>, std::string> find_on_screen_blocking(
    const command::App& app, const std::string& query, const std::optional<std::string>& app_query,
    const std::optional<std::string>& monitor);

std::expected<std::vector<AppSummary>, std::string> list_apps_blocking(const command::App& app);

}  // namespace olvy_os::local::screen
