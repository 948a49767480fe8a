/*
 * Turns a name or bundle id given as text into an application in front: a running match is
 * activated, and the installed bundles are searched only when nothing running fits. Both routes
 * read a bundle id and hold it against the block list before they activate or open anything, so a
 * missing id is a refusal. local_open_app adds the gate and the indicator around open_app_impl,
 * which has neither, so a direct caller must have dealt with both. Success and failure both come
 * back as finished sentences.
 */
#include "local/act/open_app.hpp"

#include <cstdlib>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/driving.hpp"
#include "local/act/indicator.hpp"
#include "local/apps.hpp"
#include "local/consent/block_list.hpp"
#include "local/display_map.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::act {
namespace {

// Window layers of ordinary and floating windows; the menu bar and the
// status items sit at 24 and above.
constexpr std::int64_t highest_window_layer = 8;

// The file name without its extension, empty when there is none or it is not
// valid UTF-8.
std::string stem_of(std::string_view path) {
  // Only the last extension goes: "/Applications/Foo.Bar.app" gives "Foo.Bar".
  auto stem = std::filesystem::path(path).stem().string();
  return files::is_valid_utf8(stem) ? stem : std::string();
}

// The extension is compared with its case, so "Foo.APP" is left out. A file called just ".app" is
// left out too, because a leading dot starts a name, not an extension.
bool is_candidate(const std::string& path) {
  return files::is_valid_utf8(path) && std::filesystem::path(path).extension() == ".app";
}

void add_candidates(platform::InstalledApps& installed, std::string_view folder,
                    std::vector<std::string>& out) {
  // Entries are kept as the listing returns them and later go to bundle_id_at and the opener, so
  // they have to be full paths, not bare names.
  auto entries = installed.folder_entries(folder);
  if (!entries) return;
  for (auto& entry : *entries) {
    if (is_candidate(entry)) out.push_back(std::move(entry));
  }
}

// Counts windows on layers 0 to 8, both ends included. An application whose only window is a
// status item at layer 25, or one below layer 0, counts as having none.
bool has_window_in_front_layers(const command::App& app, std::int64_t pid) {
  for (const auto& window : display_map::window_list(app.machine().windows)) {
    if (window.pid == pid && window.layer >= 0 && window.layer <= highest_window_layer) {
      return true;
    }
  }
  return false;
}

// The checks run from identity to block list to still running, and only then does anything visible
// happen. Keep activation below them.
std::expected<std::string, std::string> bring_forward(const command::App& app,
                                                      const apps::RunningApp& running) {
  if (!running.bundle_id) {
    return std::unexpected(fmt::format(
        "\"{}\" has no bundle identifier, so its identity can't be verified — refusing to act on "
        "it.",
        running.name));
  }
  if (consent::is_blocked_bundle(*running.bundle_id)) {
    return std::unexpected(std::string(off_limits_text));
  }
  auto& system = app.machine().running_applications;
  // The pid is held in 64 bits but the system call takes 32, so the range is tested before the
  // cast: 4294967297 would otherwise narrow to 1 and name another process. The lookup then catches
  // an application that quit after the list was read.
  if (running.pid < 0 || running.pid > std::numeric_limits<std::int32_t>::max() ||
      !system.application_with_pid(static_cast<std::int32_t>(running.pid))) {
    return std::unexpected(std::string("That app just quit."));
  }
  if (!system.activate_application(static_cast<std::int32_t>(running.pid))) {
    return std::unexpected(std::string("macOS declined to bring that app forward."));
  }
  const auto brought = fmt::format("Brought {} to the front.", running.name);
  // Looked at after activation, since an application with a window to show needs nothing more.
  if (has_window_in_front_layers(app, running.pid)) return brought;
  // Every window closed: opening the bundle again asks the application for a new one.
  auto bundle_path = bundle_path_of_pid(app, running.pid);
  // Activation has already worked here, so an unknown bundle path still counts as success.
  if (!bundle_path) return brought;
  if (auto opened = app.machine().opener.open(*bundle_path); !opened) {
    return std::unexpected(
        fmt::format("Could not open a {} window: {}", running.name, opened.error()));
  }
  return fmt::format("Opened a new {} window.", running.name);
}

std::expected<std::string, std::string> launch(const command::App& app, const std::string& path) {
  // The whole path stands in when there is no usable stem, so the messages below still name
  // something.
  auto display_name = stem_of(path);
  if (display_name.empty()) display_name = path;
  auto bundle_id = bundle_id_of(app, path);
  // The id is read from the bundle itself, not taken from the query, so an application asked for
  // by name meets the same block list as one asked for by id.
  if (!bundle_id) {
    return std::unexpected(fmt::format(
        "\"{}\" has no readable bundle identifier — refusing to launch it.", display_name));
  }
  if (consent::is_blocked_bundle(*bundle_id)) return std::unexpected(std::string(off_limits_text));
  if (auto opened = app.machine().opener.open(path); !opened) {
    return std::unexpected(fmt::format("Could not launch {}: {}", display_name, opened.error()));
  }
  return fmt::format("Launched {}.", display_name);
}

}  // namespace

std::expected<std::string, std::string> local_open_app(const command::App& app,
                                                       std::string_view app_text,
                                                       const std::optional<std::string>& actor) {
  // The gate comes before the indicator, so a refused call never sends a driving event.
  if (auto passed = act_rails_check(app); !passed) return std::unexpected(passed.error());
  // This has to be a named local: an unnamed temporary would be destroyed at the end of the
  // statement and turn the indicator off before the work began.
  DrivingIndicator indicator(app, fmt::format("Opening {}", app_text), actor);
  return open_app_impl(app, app_text);
}

std::expected<std::string, std::string> open_app_impl(const command::App& app,
                                                      std::string_view app_text) {
  const auto name = text::trim(app_text);
  if (name.empty()) return std::unexpected(std::string("No app was named."));
  if (auto running = apps::find_app(app.machine().running_applications, name)) {
    return bring_forward(app, *running);
  }
  // Reached only when find_app matched nothing, so a weak match among running applications wins
  // over an exact installed one.
  auto path = resolve_installed_app_path(app.machine().installed_apps, name);
  if (!path) {
    return std::unexpected(fmt::format("No app matching \"{}\" is running or installed.", name));
  }
  return launch(app, *path);
}

// This and the two tests below compare bytes. Case is dealt with earlier: pick_app_candidate
// lowers the stem, its caller lowers the query.
bool stem_equals(std::string_view stem, std::string_view query) {
  return stem == query;
}

// An empty query would pass every stem here and in stem_contains, so the resolver skips the name
// passes for one.
bool stem_starts_with(std::string_view stem, std::string_view query) {
  return stem.starts_with(query);
}

bool stem_contains(std::string_view stem, std::string_view query) {
  return stem.contains(query);
}

std::optional<std::string> pick_app_candidate(const std::vector<std::string>& candidates,
                                              std::string_view lowered_query, StemTest test) {
  for (const auto& candidate : candidates) {
    // List order breaks ties, so of two bundles with the same stem the one from the earlier folder
    // is taken.
    if (test(text::to_lower(stem_of(candidate)), lowered_query)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> installed_app_candidates(platform::InstalledApps& installed) {
  std::vector<std::string> candidates;
  for (auto folder : application_folders) add_candidates(installed, folder, candidates);
  // A HOME that is empty or relative would name a folder under wherever the host runs.
  if (const char* home = std::getenv("HOME");
      home != nullptr && home[0] == '/' && files::is_valid_utf8(home)) {
    add_candidates(installed, (std::filesystem::path(home) / "Applications").string(), candidates);
  }
  return candidates;
}

std::optional<std::string> resolve_installed_app_path(platform::InstalledApps& installed,
                                                      std::string_view query) {
  const auto candidates = installed_app_candidates(installed);
  const auto trimmed = text::trim(query);
  const auto q = text::to_lower(trimmed);
  if (!q.empty()) {
    // Each test goes over all candidates before the next, weaker one starts. For "foo", "Foo.app"
    // in the last folder beats "Footer.app" in the first, because equality is tried everywhere
    // before prefixes.
    for (auto test : {&stem_equals, &stem_starts_with, &stem_contains}) {
      if (auto found = pick_app_candidate(candidates, q, test)) return found;
    }
  }
  // Reading an id means asking about each bundle in turn, so this pass is kept for queries with a
  // dot, as in "com.example.foo".
  if (q.contains('.')) {
    for (const auto& candidate : candidates) {
      auto id = installed.bundle_id_at(candidate);
      if (id && text::to_lower(*id) == q) return candidate;
    }
  }
  // The system is asked with the query's own case, not the lowered copy. A slash marks a path,
  // which is not looked up as an id. The answer may lie outside the folders searched above.
  if (trimmed.contains('.') && !trimmed.contains('/')) {
    return installed.application_path_for_bundle_id(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> bundle_id_of(const command::App& app, std::string_view path) {
  return app.machine().installed_apps.bundle_id_at(path);
}

}  // namespace olvy_os::local::act
