#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace olvy_os::command {
class App;
}

// Which browsers the host can automate and how, and connecting an application
// so that later actions on it need no further question.
namespace olvy_os::local::connect {

struct ChromiumBrowser {
  std::string_view bundle_id;
  std::string_view name;
  friend bool operator==(const ChromiumBrowser&, const ChromiumBrowser&) = default;
};

// The Chromium-family browsers the extension pairs with, in the order tried.
inline constexpr ChromiumBrowser chromium_browsers[] = {
    {"com.google.chrome", "Chrome"},      {"com.microsoft.edgemac", "Edge"},
    {"com.brave.browser", "Brave"},       {"company.thebrowser.browser", "Arc"},
    {"com.operasoftware.opera", "Opera"},
};

// The browser whose bundle id or lower-cased name equals `lowered` (the caller
// trims and lower-cases); whole-text equality only.
std::optional<ChromiumBrowser> chromium_match(std::string_view lowered);

struct DefaultBrowser {
  std::string bundle_id;  // as the system reports it; empty when unknown
  std::string name;
  std::string engine;  // "safari", "chromium" or "unsupported"
  bool paired = false;
};

void to_json(nlohmann::ordered_json& out, const DefaultBrowser& browser);

DefaultBrowser unknown_default();

// The system's default browser and the engine that drives it. Never fails;
// asks the relay only for a Chromium default. Any thread; quick.
DefaultBrowser browser_default(const command::App& app);

// Raises the pairing card for a Chromium browser, naming the companion that
// asked when one did, and waits for it (300 s). Blocking pool only.
std::expected<void, std::string> connect_chromium(const command::App& app, std::string bundle_id,
                                                  std::string display_name, std::string action,
                                                  std::optional<std::string> actor);

// Connects a running application that is neither a Chromium browser nor
// Safari: its grant, or the application card (naming the companion that asked).
// Blocking pool only.
std::expected<std::string, std::string> connect_other_app(const command::App& app,
                                                          std::string_view app_text,
                                                          std::string_view action,
                                                          const std::optional<std::string>& actor);

}  // namespace olvy_os::local::connect
