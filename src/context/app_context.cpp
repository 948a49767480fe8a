/*
 * Assembles the shell's start-up configuration from compiled-in constants and the run's cloud
 * origin, then answers questions against it. build_context() settles the cloud origin first,
 * because both the content policy and the update endpoint are derived from it. The later calls
 * take the finished context as read-only and pass the relevant part on to the access list, the
 * origin check or the asset server. opener_allows() stands apart and judges an address by its text
 * alone.
 */
#include "context/app_context.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "context/deployment.hpp"
#include "context/origin.hpp"

namespace olvy_os::context {
namespace {

Identity identity() {
  // The values are matched to the fields of Identity by position. Four of them are strings, so two
  // swapped ones would still compile.
  return Identity{std::string(product_name), std::string(version_text), version,
                  std::string(app_identifier), std::string(package_name)};
}

BuildConfig build_config() {
  BuildConfig build;
  build.frontend_dist = "../dist";
  build.dev_url = std::string(dev_server_url);
  build.use_dev_server = deployment::use_dev_server;
  build.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"};
  return build;
}

// The manifest lives on the cloud app API, so a run pointed at another cloud
// (a stand-in on a free port) asks that one.
PluginConfig plugin_config(std::string_view cloud_url) {
  PluginConfig plugins;
  plugins.shell.open = true;
  // An endpoint named by the build is used whole and the cloud origin is then ignored. Otherwise
  // the two parts are joined as they are; the path brings its own leading slash, so cloud_url must
  // not end in one.
  plugins.updater.endpoints = {deployment::updater_endpoint.empty()
                                   ? fmt::format("{}{}", cloud_url, update_endpoint_path)
                                   : std::string(deployment::updater_endpoint)};
  plugins.updater.pubkey = std::string(deployment::updater_public_key);
  return plugins;
}

bool is_word_char(char c) {
  // The cast matters because std::isalnum is undefined for negative values, which a plain char can
  // hold for bytes above 0x7f.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

// The ordered JSON type keeps insertion order, so "shell" is written before "updater".
nlohmann::ordered_json to_json_value(const PluginConfig& plugins) {
  nlohmann::ordered_json out;
  out["shell"] = {{"open", plugins.shell.open}};
  out["updater"] = {{"endpoints", plugins.updater.endpoints}, {"pubkey", plugins.updater.pubkey}};
  return out;
}

AppContext build_context(std::string cloud_url) {
  return build_context(asset_table::embedded_assets(), std::move(cloud_url));
}

// Only the address of `assets` is kept, so the table must outlive the returned context and every
// copy of it; a temporary table would leave a dangling pointer.
AppContext build_context(const asset_table::AssetTable& assets, std::string cloud_url) {
  AppContext ctx;
  ctx.identity = identity();
  // The parameter may be moved from here, so the steps below read ctx.cloud_url instead. This line
  // must stay ahead of the policy and the plug-in settings, which would otherwise be built from an
  // empty origin.
  ctx.cloud_url = cloud_url.empty() ? default_cloud_url() : std::move(cloud_url);
  ctx.main_window = main_window();
  ctx.policy = csp::default_policy({std::string(deployment::cloud_app_api_host),
                                    std::string(deployment::cloud_api_host), ctx.cloud_url});
  ctx.flags = AppFlags{};
  ctx.build = build_config();
  ctx.plugins = plugin_config(ctx.cloud_url);
  ctx.access = access::default_access_list();
  ctx.assets = &assets;
  return ctx;
}

bool is_local_origin(const AppContext& ctx, std::string_view origin) {
  return is_local_origin(origin, ctx.build.use_dev_server);
}

bool is_plugin_command_allowed(const AppContext& ctx, std::string_view command,
                               std::string_view window_label, std::string_view origin) {
  // The origin is reduced to a yes or no here; the access list never sees its text.
  return access::is_plugin_command_allowed(ctx.access, command, window_label,
                                           is_local_origin(ctx, origin));
}

bool opener_allows(std::string_view address) {
  // A NUL would cut the address short on its way to the system, and a line
  // break could start what reads as another argument or header.
  if (std::ranges::any_of(address, [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return false;
  }
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (address.starts_with(prefix)) {
      auto rest = address.substr(prefix.size());
      return rest.size() >= 2 && is_word_char(rest[0]);
    }
  }
  return false;
}

std::expected<asset_server::AssetResponse, std::string> serve_asset(const AppContext& ctx,
                                                                    std::string_view request_path) {
  // The table pointer is followed without a check, so the context must come from build_context();
  // a default-constructed one holds null.
  return asset_server::serve(*ctx.assets, ctx.policy, request_path);
}

}  // namespace olvy_os::context
