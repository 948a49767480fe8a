#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/access.hpp"
#include "context/asset_server.hpp"
#include "context/asset_table.hpp"
#include "context/cloud_url.hpp"
#include "context/csp.hpp"
#include "context/identity.hpp"
#include "context/window.hpp"

// The compiled-in configuration the desktop shell starts from, with the run's
// cloud origin. Built once at start-up by build_context() and read-only
// afterwards; nothing in it comes from disk.
namespace olvy_os::context {

struct Identity {
  std::string product_name;  // shown to users
  std::string version_text;  // "2.0.12"
  SemVer version;
  std::string identifier;  // bundle identifier, keychain service, log folder
  std::string package_name;
};

struct AppFlags {
  // The shell may use the platform's private window interfaces.
  bool macos_private_api = true;
  // Pages reach the shell through their own script modules, never through a
  // global object the shell injects.
  bool inject_global_shell_object = false;
};

struct BuildConfig {
  std::string frontend_dist;  // the interface's build output, relative to the native project
  std::string dev_url;        // page server of a development build
  bool use_dev_server = false;
  std::vector<std::string> bundle_icons;
};

// The system-handler opener: on, for web, mail and telephone addresses only.
struct ShellPluginConfig {
  bool open = true;
};

struct UpdaterPluginConfig {
  std::vector<std::string> endpoints;
  // Base64 of a two-line minisign public-key file; updates must verify against it.
  std::string pubkey;
};

struct PluginConfig {
  ShellPluginConfig shell;
  UpdaterPluginConfig updater;
};

// {"shell": {"open": true}, "updater": {"endpoints": [...], "pubkey": "..."}}
nlohmann::ordered_json to_json_value(const PluginConfig& plugins);

struct AppContext {
  Identity identity;
  // The run's cloud origin (context/cloud_url.hpp): the page's API, the policy's
  // connect-src and, unless the build names another, the update manifest.
  std::string cloud_url;
  WindowConfig main_window;
  csp::Policy policy;
  AppFlags flags;
  BuildConfig build;
  PluginConfig plugins;
  access::AccessList access;
  const asset_table::AssetTable* assets = nullptr;  // static data; never null once built
};

// The update manifest's path on the cloud app API.
inline constexpr std::string_view update_endpoint_path = "/api/update/latest.json";

// The whole context over the table linked into this program, for the cloud at
// `cloud_url` (an origin as cloud_origin() gives it; the build's default when
// empty). Cannot fail: every parsed value is checked when the program is compiled.
AppContext build_context(std::string cloud_url = {});

// The same over another table (tests, tools).
AppContext build_context(const asset_table::AssetTable& assets, std::string cloud_url = {});

// True for the app's own page origin and, in a development build, the page
// server's.
bool is_local_origin(const AppContext& ctx, std::string_view origin);

// The access decision for a page that calls plug-in command `command` from the
// window labelled `window_label` with the page origin `origin`.
bool is_plugin_command_allowed(const AppContext& ctx, std::string_view command,
                               std::string_view window_label, std::string_view origin);

// Whether the opener may hand `address` to the system: "http://", "https://",
// "mailto:" or "tel:" followed by a word character and at least one more
// character, with no control character anywhere. Anything else (file
// addresses, scripts) is refused.
bool opener_allows(std::string_view address);

// A request of the app's URI scheme, answered from the context's table.
std::expected<asset_server::AssetResponse, std::string> serve_asset(const AppContext& ctx,
                                                                    std::string_view request_path);

}  // namespace olvy_os::context
