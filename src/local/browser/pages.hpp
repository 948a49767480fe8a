#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "local/browser/records.hpp"
#include "local/browser/registry.hpp"

namespace olvy_os::command {
class App;
}

// The bodies of the Safari page and tab commands. Every one blocks on
// AppleScript runs (and the gated ones on the application gate's card), so
// they run on the blocking pool. The gated ones expect the driving gate's
// rails check to have passed; each runs the application gate itself first.
namespace olvy_os::local::browser {

inline constexpr std::string_view safari_bundle_id = "com.apple.Safari";

// "Only http(s) pages are opened — no custom schemes." unless the URL, trimmed
// and lower-cased, begins with "https://" or "http://".
std::expected<void, std::string> check_url(std::string_view url);

std::expected<OpenResult, std::string> open_page(const command::App& app, const std::string& url,
                                                 bool background,
                                                 const std::optional<std::string>& owner);
std::expected<std::string, std::string> navigate(const command::App& app, const std::string& handle,
                                                 const std::string& url);
std::expected<std::string, std::string> wait_for_load(const command::App& app,
                                                      const std::string& handle);
std::expected<std::string, std::string> go_back(const command::App& app, const std::string& handle);
std::expected<std::string, std::string> show_tab(const command::App& app, const std::string& handle,
                                                 const std::optional<std::string>& owner);
std::expected<std::string, std::string> close_tab(const command::App& app,
                                                  const std::string& handle);

// The tab holding `handle`, resolved under the registry's lock, once the
// window's tab count (checked with the lock released) still matches the
// registry: acting by tab number is only right then.
std::expected<ResolvedTab, std::string> resolve_checked(const command::App& app,
                                                        std::string_view handle);

// Never fail.
std::vector<TabEntry> list_tabs(const command::App& app, const std::optional<std::string>& owner);
MediaPlaying media_playing(const command::App& app);

// The front browser's page; no gate of its own beyond the caller's rails check.
std::expected<CurrentPage, std::string> current_page(const command::App& app);

}  // namespace olvy_os::local::browser
