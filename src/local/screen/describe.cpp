/*
 * Reads the accessibility trees of visible applications into a view grouped by monitor, and builds
 * the text search on top of that view. A request either names an application, which gets the whole
 * element budget, or covers monitors, where the budget is split among the applications found. The
 * permission is ensured before any window or tree is read. An application that cannot be shown in
 * the monitor view stays in the answer with a note, so one refusal or failed read does not spoil
 * the rest. The view can be written as a JSON tree or straight as text, and both forms must keep
 * the same shape.
 */
#include "local/screen/describe.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/apps.hpp"
#include "local/ax/live.hpp"
#include "local/consent/block_list.hpp"
#include "local/display_map.hpp"
#include "local/jit/cards.hpp"
#include "local/screen/gate.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::screen {
namespace {

constexpr std::size_t max_depth = 12;
// Serves twice in the monitor view: as the floor for one application's share, and as the remaining
// budget below which no further application is expanded.
constexpr std::size_t min_share = 60;
constexpr std::string_view own_window_text =
    "Olvy OS's own window is never read, and no other app window is visible on screen right now. "
    "Open or name the app you want me to look at.";

std::optional<std::string> non_blank(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto trimmed = text::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Both sides must be positive before they are multiplied, as two negative gaps would give a
// positive area. Spans of 0 to 100 and 60 to 200 overlap by 40; rectangles that only touch give 0.
double overlap_area(const olvy_os::platform::Rect& a, const olvy_os::platform::Rect& b) {
  const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The display of the process's front-most ordinary window: the one it
// overlaps most, the earlier winning a tie.
std::optional<display_map::DisplayInfo> monitor_of(
    const std::vector<display_map::DisplayInfo>& displays,
    const std::vector<display_map::WindowRec>& windows, std::int64_t pid) {
  for (const auto& window : windows) {
    // Layer 0 holds the ordinary windows, so a process's menus or panels on other layers do not
    // decide its monitor.
    if (window.pid != pid || window.layer != 0 || !window.bounds) continue;
    const display_map::DisplayInfo* best = nullptr;
    double best_area = 0;
    for (const auto& display : displays) {
      const double area = overlap_area(*window.bounds, display.bounds);
      // The strict comparison gives a tie to the earlier display and keeps a display with no
      // overlap from being chosen.
      if (area > best_area) {
        best_area = area;
        best = &display;
      }
    }
    // A window that lies on no display is passed over, and the process's next window is tried.
    if (best) return *best;
  }
  return std::nullopt;
}

// Unlike the monitor view, a refusal or failed read here is the error of the whole call, because
// there is no other application to show.
std::expected<ScreenView, std::string> describe_named(const command::App& app,
                                                      const std::string& query, std::size_t budget,
                                                      bool monitor_named) {
  auto& machine = app.machine();
  auto match = apps::find_app(machine.running_applications, query);
  if (!match) return std::unexpected(fmt::format("No running app matches \"{}\".", query));
  // Checked by pid and again by identity, so a second running copy of this application is refused
  // as well.
  if (match->pid == machine.running_applications.own_pid() ||
      apps::is_self_app(match->bundle_id, match->name)) {
    return std::unexpected(std::string(own_window_text));
  }
  if (auto refusal = gate_app(match->bundle_id, match->name)) return std::unexpected(*refusal);
  auto snapshot = ax::live::snapshot_app_live(machine.accessibility, machine.permissions,
                                              match->pid, max_depth, budget);
  if (!snapshot) return std::unexpected(snapshot.error());

  DisplayApps entry;
  const auto displays = display_map::active_displays(machine.displays);
  // The monitor is looked up only to label the answer. If the application has no placed ordinary
  // window, its tree is still returned, without bounds and labelled as unknown.
  if (auto display = monitor_of(displays, display_map::window_list(machine.windows), match->pid)) {
    entry.monitor = display->index;
    entry.label = display->label;
    entry.bounds = display->bounds;
  } else {
    entry.label = "monitor unknown";
  }
  entry.apps.push_back({.name = match->name, .snapshot = std::move(*snapshot), .note = {}});
  ScreenView view;
  view.displays.push_back(std::move(entry));
  if (monitor_named) {
    view.note =
        "An app was named, so the monitor argument was ignored — the answer says which monitor the "
        "app is on.";
  }
  return view;
}

std::expected<ScreenView, std::string> describe_monitors(const command::App& app,
                                                         const std::optional<std::string>& monitor,
                                                         std::size_t budget) {
  auto& machine = app.machine();
  auto per_display =
      display_map::apps_by_display(machine.displays, machine.windows, machine.running_applications,
                                   machine.running_applications.own_pid());
  if (per_display.empty()) return std::unexpected(std::string(own_window_text));
  if (monitor) {
    std::vector<display_map::DisplayInfo> displays;
    for (const auto& [display, apps] : per_display) displays.push_back(display);
    auto index = display_map::resolve_monitor(*monitor, displays);
    if (!index) return std::unexpected(index.error());
    // Filtering comes before the shares are worked out, so applications seen only on other
    // monitors take no part of the budget.
    std::erase_if(per_display, [&](const auto& entry) { return entry.first.index != *index; });
  }

  // A set of pids, so an application with windows on two monitors counts once in the split.
  std::set<std::int64_t> readable;
  for (const auto& [display, apps] : per_display) {
    for (const auto& running : apps) {
      if (running.bundle_id && !consent::is_blocked_bundle(*running.bundle_id)) {
        readable.insert(running.pid);
      }
    }
  }
  std::size_t share = 0;
  // An even split, raised to the floor and capped at the budget. A budget of 400 over 4
  // applications gives 100 each. Over 10 it would give 40, which becomes 60; if six of them use
  // all 60, only 40 is left and the other four get a note. The empty set is handled apart to avoid
  // dividing by zero.
  if (!readable.empty()) share = std::min(std::max(budget / readable.size(), min_share), budget);
  std::size_t remaining = budget;

  ScreenView view;
  // Maps a pid to the monitor that shows its tree. Only successful reads are entered, so an
  // application whose read failed is tried again if it also appears on a later monitor.
  std::unordered_map<std::int64_t, std::size_t> expanded_under;
  bool any_snapshot = false;
  bool any_app = false;
  for (const auto& [display, apps] : per_display) {
    DisplayApps entry{
        .monitor = display.index, .label = display.label, .bounds = display.bounds, .apps = {}};
    for (const auto& running : apps) {
      any_app = true;
      AppOnDisplay item{.name = running.name, .snapshot = {}, .note = {}};
      // The gate is asked first, so an off-limits application never reaches the snapshot call and
      // uses no budget.
      if (gate_app(running.bundle_id, running.name)) {
        item.note = fmt::format("Never readable — {} is off limits.", running.name);
      } else if (auto earlier = expanded_under.find(running.pid); earlier != expanded_under.end()) {
        item.note = fmt::format(
            "Also visible on this monitor — its tree is shown under monitor {}.", earlier->second);
      } else if (remaining < min_share) {
        item.note =
            "Visible here but not expanded (element budget spent) — name this app to read it in "
            "full.";
      } else {
        auto snapshot =
            ax::live::snapshot_app_live(machine.accessibility, machine.permissions, running.pid,
                                        max_depth, std::min(remaining, share));
        if (!snapshot) {
          // A failed read costs no budget; its error text becomes the note and the loop goes on.
          item.note = snapshot.error();
        } else {
          // An empty tree is charged as one element, so each successful read brings the remaining
          // budget down.
          const std::size_t used = std::max<std::size_t>(snapshot->node_count, 1);
          // The sizes are unsigned, so the test stops the subtraction from wrapping to a huge
          // budget.
          remaining = used >= remaining ? 0 : remaining - used;
          expanded_under.emplace(running.pid, display.index);
          item.snapshot = std::move(*snapshot);
          any_snapshot = true;
        }
      }
      entry.apps.push_back(std::move(item));
    }
    view.displays.push_back(std::move(entry));
  }

  if (any_snapshot || any_app) {
    const std::size_t count = view.displays.size();
    view.note = fmt::format(
        "{} display{} read, front-to-back per monitor. Olvy OS's own window is never included.",
        count, count == 1 ? "" : "s");
    return view;
  }
  // With no applications left, the outcome depends on the request: a named monitor that is empty
  // is a valid answer with a note, while no monitor named is an error.
  if (!monitor) return std::unexpected(std::string(own_window_text));
  view.note = "No app windows are visible on that monitor (Olvy OS itself is never included).";
  return view;
}

}  // namespace

// Absent members are left out altogether, whereas the note of the whole view is written as null
// when absent.
void to_json(nlohmann::ordered_json& out, const AppOnDisplay& app) {
  out = nlohmann::ordered_json::object();
  out["name"] = app.name;
  if (app.snapshot) out["snapshot"] = *app.snapshot;
  if (app.note) out["note"] = *app.note;
}

void to_json(nlohmann::ordered_json& out, const DisplayApps& display) {
  out = nlohmann::ordered_json::object();
  out["monitor"] = display.monitor;
  out["label"] = display.label;
  if (display.bounds) {
    out["bounds"] = {{"x", display.bounds->x},
                     {"y", display.bounds->y},
                     {"w", display.bounds->w},
                     {"h", display.bounds->h}};
  }
  out["apps"] = display.apps;
}

void to_json(nlohmann::ordered_json& out, const ScreenView& view) {
  out = nlohmann::ordered_json::object();
  out["displays"] = view.displays;
  out["note"] = view.note ? nlohmann::ordered_json(*view.note) : nlohmann::ordered_json(nullptr);
}

// Text counterpart of the to_json functions for the view: a key added, renamed or moved in one
// must change in the other. It appends and does not clear what the string already holds. The key
// pieces end at the colon, so the text helper has to supply the quotes around each value.
void append_json(std::string& out, const ScreenView& view) {
  using ax::append_json_number;
  using ax::append_json_text;
  out += "{\"displays\":[";
  for (std::size_t d = 0; d < view.displays.size(); ++d) {
    const auto& display = view.displays[d];
    if (d > 0) out.push_back(',');
    out += "{\"monitor\":";
    out += std::to_string(display.monitor);
    out += ",\"label\":";
    append_json_text(out, display.label);
    if (display.bounds) {
      const auto& b = *display.bounds;
      out += ",\"bounds\":{\"x\":";
      append_json_number(out, b.x);
      out += ",\"y\":";
      append_json_number(out, b.y);
      out += ",\"w\":";
      append_json_number(out, b.w);
      out += ",\"h\":";
      append_json_number(out, b.h);
      out.push_back('}');
    }
    out += ",\"apps\":[";
    for (std::size_t a = 0; a < display.apps.size(); ++a) {
      const auto& app = display.apps[a];
      if (a > 0) out.push_back(',');
      out += "{\"name\":";
      append_json_text(out, app.name);
      if (app.snapshot) {
        out += ",\"snapshot\":";
        ax::append_json(out, *app.snapshot);
      }
      if (app.note) {
        out += ",\"note\":";
        append_json_text(out, *app.note);
      }
      out.push_back('}');
    }
    out += "]}";
  }
  out += "],\"note\":";
  if (view.note) {
    append_json_text(out, *view.note);
  } else {
    out += "null";
  }
  out.push_back('}');
}

void to_json(nlohmann::ordered_json& out, const FoundElement& found) {
  out = nlohmann::ordered_json::object();
  out["monitor"] = found.monitor;
  out["app"] = found.app;
  // The element's own fields are written beside "monitor" and "app" in one object, not nested.
  // Children are dropped so that a hit never carries its subtree.
  ax::AxElement flat = found.element;
  flat.children.clear();
  ax::write_flat(out, flat);
}

void to_json(nlohmann::ordered_json& out, const AppSummary& summary) {
  out = nlohmann::ordered_json::object();
  out["name"] = summary.name;
  out["bundle_id"] = summary.bundle_id ? nlohmann::ordered_json(*summary.bundle_id)
                                       : nlohmann::ordered_json(nullptr);
  out["pid"] = summary.pid;
  out["readable"] = summary.readable;
}

std::size_t element_budget(std::optional<std::uint64_t> requested) {
  if (!requested) return default_budget;
  // Clamped while still 64 bits wide, then narrowed. A request for 0 becomes 1, and anything above
  // the maximum becomes the maximum.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*requested, 1, max_budget));
}

std::expected<ScreenView, std::string> describe_screen_blocking(
    const command::App& app, const std::optional<std::string>& app_query,
    std::optional<std::uint64_t> max_elements, const std::optional<std::string>& monitor) {
  if (auto allowed = jit::ensure_accessibility(app, "read what is on the screen"); !allowed) {
    return std::unexpected(allowed.error());
  }
  const std::size_t budget = element_budget(max_elements);
  const auto named_monitor = non_blank(monitor);
  // A named application wins over a named monitor; the monitor is passed on only as a flag so that
  // the answer can say it was ignored. Blank text counts as not given for both.
  if (auto named_app = non_blank(app_query)) {
    return describe_named(app, *named_app, budget, named_monitor.has_value());
  }
  return describe_monitors(app, named_monitor, budget);
}

// Walks depth first, parents before children, and adds to the output without clearing it. A parent
// and its child can both match and then appear as separate entries. The query must already be in
// lower case, since only the element's text is lowered here.
void collect_matches(const std::vector<ax::AxElement>& elements, const std::string& lowered_query,
                     std::vector<ax::AxElement>& out) {
  for (const auto& element : elements) {
    // Joining the fields with spaces lets one query span them: "save button" finds an element
    // named "Save" with the role "button".
    const std::string joined = fmt::format("{} {} {}", element.name.value_or(""),
                                           element.role.value_or(""), element.value.value_or(""));
    if (text::to_lower(joined).find(lowered_query) != std::string::npos) {
      ax::AxElement copy = element;
      copy.children.clear();
      out.push_back(std::move(copy));
    }
    collect_matches(element.children, lowered_query, out);
  }
}

std::expected<std::vector<FoundElement>, std::string> find_on_screen_blocking(
    const command::App& app, const std::string& query, const std::optional<std::string>& app_query,
    const std::optional<std::string>& monitor) {
  const std::string lowered = text::to_lower(text::trim(query));
  // Refused before any card or read, because an empty string is found in every text and would
  // match each element.
  if (lowered.empty()) return std::unexpected(std::string("No search text provided."));
  // The search sees only what this view holds, so elements beyond the default budget are not
  // found. An empty result is a success and means no match in what was read.
  auto view = describe_screen_blocking(app, app_query, default_budget, monitor);
  if (!view) return std::unexpected(view.error());
  std::vector<FoundElement> found;
  for (const auto& display : view->displays) {
    for (const auto& on_display : display.apps) {
      // Applications that carry only a note have no tree to search.
      if (!on_display.snapshot) continue;
      std::vector<ax::AxElement> matches;
      collect_matches(on_display.snapshot->elements, lowered, matches);
      for (auto& match : matches) {
        found.push_back(
            {.monitor = display.monitor, .app = on_display.name, .element = std::move(match)});
      }
    }
  }
  return found;
}

std::expected<std::vector<AppSummary>, std::string> list_apps_blocking(const command::App& app) {
  if (auto allowed = jit::ensure_accessibility(app, "see which apps are open"); !allowed) {
    return std::unexpected(allowed.error());
  }
  std::vector<AppSummary> out;
  for (auto& running : apps::running_apps(app.machine().running_applications)) {
    // Both flags are worked out before the name and bundle id are moved into the summary below;
    // after the move those fields could no longer be relied on. This application itself is listed,
    // but marked as not readable.
    const bool blocked = running.bundle_id && consent::is_blocked_bundle(*running.bundle_id);
    const bool readable = !apps::is_self_app(running.bundle_id, running.name) && !blocked;
    out.push_back({.name = std::move(running.name),
                   .bundle_id = std::move(running.bundle_id),
                   .pid = running.pid,
                   .readable = readable});
  }
  return out;
}

}  // namespace olvy_os::local::screen
