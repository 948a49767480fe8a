#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class InstalledApps;
}

// Opening an application: a running one is brought forward (or asked for a
// new window when it shows none), an installed one is launched. Lighter than
// driving: the driving gate and the block-list apply, no grant and no card.
namespace olvy_os::local::act {

// The folders searched for installed applications, in order; the user's own
// Applications folder under $HOME comes after them.
inline constexpr std::string_view application_folders[] = {
    "/Applications",
    "/Applications/Utilities",
    "/System/Applications",
    "/System/Applications/Utilities",
    "/System/Cryptexes/App/System/Applications",
};

// The sentence for an application that is never opened or driven.
inline constexpr std::string_view off_limits_text =
    "That app is off-limits — terminals, System Settings, Keychain Access and password managers "
    "are never opened or driven by a companion.";

// The driving gate, then the indicator "Opening {app}" (the argument as given)
// for the rest of the call, then open_app_impl. Waits for the opener, so the
// caller accepts a wait of up to the opener's time limit.
std::expected<std::string, std::string> local_open_app(const command::App& app,
                                                       std::string_view app_text,
                                                       const std::optional<std::string>& actor);

// The body after the gate and the indicator.
std::expected<std::string, std::string> open_app_impl(const command::App& app,
                                                      std::string_view app_text);

// A test on a candidate's lower-cased stem against the lower-cased query.
using StemTest = bool (*)(std::string_view stem, std::string_view query);
bool stem_equals(std::string_view stem, std::string_view query);
bool stem_starts_with(std::string_view stem, std::string_view query);
bool stem_contains(std::string_view stem, std::string_view query);

// The first candidate (a bundle path) whose lower-cased stem passes `test`.
std::optional<std::string> pick_app_candidate(const std::vector<std::string>& candidates,
                                              std::string_view lowered_query, StemTest test);

// The ".app" bundles directly in the application folders and then in
// $HOME/Applications (when HOME is an absolute, valid UTF-8 path), in listing order;
// folders that cannot be read are skipped.
std::vector<std::string> installed_app_candidates(platform::InstalledApps& installed);

// The installed application a name or bundle id means: an equal stem, else a
// stem beginning with the query, else one containing it (each pass over every
// folder), else a candidate with that bundle id, else the bundle id as the
// system has it registered.
std::optional<std::string> resolve_installed_app_path(platform::InstalledApps& installed,
                                                      std::string_view query);

// The bundle identifier of the application bundle at `path`, if it has one.
std::optional<std::string> bundle_id_of(const command::App& app, std::string_view path);

}  // namespace olvy_os::local::act
