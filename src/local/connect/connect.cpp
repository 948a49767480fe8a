/*
 * Identifies the default browser and carries out the two card-based ways of connecting. The
 * browser table drives both chromium_match, for names a caller typed, and browser_default, for the
 * bundle id the system reports. connect_chromium asks for a pairing grant, while connect_other_app
 * first finds a running application and then passes its identity to the app gate.
 */
#include "local/connect/connect.hpp"

#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "local/act/app_gate.hpp"
#include "local/apps.hpp"
#include "local/browser_chromium/relay.hpp"
#include "local/jit/cards.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::connect {
namespace {

constexpr std::chrono::seconds pairing_card_timeout{300};
constexpr std::string_view fallback_name = "Default browser";

// The application's file name without its extension, for a browser the host
// has no table entry for.
std::string name_from_path(std::string_view path) {
  // "/Applications/Example.app" gives "Example". A path that ends in a slash has an empty stem and
  // takes the fallback name.
  auto stem = std::filesystem::path(std::string(path)).stem().string();
  if (stem.empty()) return std::string(fallback_name);
  return files::lossy_utf8(stem);
}

}  // namespace

std::optional<ChromiumBrowser> chromium_match(std::string_view lowered) {
  for (const auto& browser : chromium_browsers) {
    // Table bundle ids are already lower case and compare directly; the names carry capitals and
    // are lowered first. So "edge" matches, but "microsoft edge" does not.
    if (lowered == browser.bundle_id || lowered == text::to_lower(browser.name)) return browser;
  }
  return std::nullopt;
}

void to_json(nlohmann::ordered_json& out, const DefaultBrowser& browser) {
  // ordered_json keeps the keys in the order written here.
  out = nlohmann::ordered_json{{"bundle_id", browser.bundle_id},
                               {"name", browser.name},
                               {"engine", browser.engine},
                               {"paired", browser.paired}};
}

DefaultBrowser unknown_default() {
  return DefaultBrowser{"", std::string(fallback_name), "unsupported", false};
}

DefaultBrowser browser_default(const command::App& app) {
  auto& installed = app.machine().installed_apps;
  auto path = installed.default_web_browser_path();
  // A missing path or bundle id yields the placeholder with an empty bundle_id, which is how the
  // lookup reports failure without an error.
  if (!path) return unknown_default();
  auto bundle_id = installed.bundle_id_at(*path);
  if (!bundle_id) return unknown_default();
  // Lowered only for comparing; each result below carries the identifier with the case the system
  // reported.
  const auto lowered = text::to_lower(*bundle_id);
  // Pairing concerns the Chromium extension, so paired stays false for Safari even when its
  // automation is allowed.
  if (lowered == "com.apple.safari") return DefaultBrowser{*bundle_id, "Safari", "safari", false};
  for (const auto& browser : chromium_browsers) {
    if (lowered == browser.bundle_id) {
      // The relay status is not asked per browser: with Edge as the default and the extension
      // linked in Chrome, paired is still true.
      return DefaultBrowser{*bundle_id, std::string(browser.name), "chromium",
                            browser_chromium::chromium_status(app).connected};
    }
  }
  return DefaultBrowser{*bundle_id, name_from_path(*path), "unsupported", false};
}

std::expected<void, std::string> connect_chromium(const command::App& app, std::string bundle_id,
                                                  std::string display_name, std::string action,
                                                  std::optional<std::string> actor) {
  // The card's outcome is passed straight back, so a refusal or timeout reaches the caller as the
  // error text.
  return jit::ask_with_timeout_as(app, jit::GrantKind::pairing, std::move(bundle_id),
                                  std::move(display_name), std::move(action), pairing_card_timeout,
                                  std::move(actor));
}

std::expected<std::string, std::string> connect_other_app(const command::App& app,
                                                          std::string_view app_text,
                                                          std::string_view action,
                                                          const std::optional<std::string>& actor) {
  // Looks only among running applications; an installed one that is closed ends in the sentence
  // below.
  auto running = apps::find_app(app.machine().running_applications, app_text);
  if (!running) {
    return std::unexpected(fmt::format(
        "No running app matches \"{}\". Open it, then ask to connect it again.", app_text));
  }
  // Bundle id, name and process id all come from the match, not from the caller's text, so the
  // gate judges the very process that was found.
  if (auto drivable = act::ensure_app_drivable(app, running->bundle_id, running->name, action,
                                               actor, running->pid);
      !drivable) {
    return std::unexpected(drivable.error());
  }
  return fmt::format("{} is connected.", running->name);
}

}  // namespace olvy_os::local::connect
