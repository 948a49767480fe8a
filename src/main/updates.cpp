/*
 * Builds the updater's settings in layers: compiled-in values first, then test overrides, and last
 * the installer, which takes the final target path when it is made.
 */
#include "main/updates.hpp"

#include <memory>
#include <string>

namespace olvy_os::main {

updater::Settings update_settings(const context::AppContext& ctx, bool test_flag,
                                  const EnvironmentReader& environment) {
  updater::Settings settings;
  const auto& config = ctx.plugins.updater;
  // Only the first endpoint is used; with none configured, the default in `settings` stays.
  if (!config.endpoints.empty()) settings.endpoint = config.endpoints.front();
  settings.public_key = config.pubkey;
  std::filesystem::path target = updater::running_program();
  if (test_flag) {
    // An empty variable counts as unset, so it cannot blank a value.
    auto given = [&environment](const char* name) -> const char* {
      const char* value = environment(name);
      return value != nullptr && *value != '\0' ? value : nullptr;
    };
    if (const char* endpoint = given("OLVY_TEST_UPDATER_ENDPOINT")) settings.endpoint = endpoint;
    if (const char* key = given("OLVY_TEST_UPDATER_PUBKEY")) settings.public_key = key;
    if (const char* file = given("OLVY_TEST_UPDATER_INSTALL_TO")) target = file;
  }
  settings.installer = std::make_shared<updater::ReplacingInstaller>(std::move(target));
  return settings;
}

}  // namespace olvy_os::main
