/*
 * Supplies the fixed description of the host and writes it and the capabilities as JSON objects.
 */
#include "local/host/platform.hpp"

namespace olvy_os::local::host {

void to_json(nlohmann::ordered_json& out, const HostPlatform& host) {
  // Replaces whatever the output held before. ordered_json keeps insertion order, so the order of
  // the assignments below is the order of the keys.
  out = nlohmann::ordered_json::object();
  out["os"] = host.os;
  out["arch"] = host.arch;
}

HostPlatform host_platform() {
  return HostPlatform{.os = "macos", .arch = OLVY_ARCH};
}

void to_json(nlohmann::ordered_json& out, const LocalCapabilities& capabilities) {
  out = nlohmann::ordered_json::object();
  out["os"] = capabilities.os;
  out["os_permissions"] = capabilities.os_permissions;
  out["see"] = capabilities.see;
  out["act"] = capabilities.act;
  out["vision"] = capabilities.vision;
  out["watch"] = capabilities.watch;
  out["browser_safari"] = capabilities.browser_safari;
  out["browser_chromium"] = capabilities.browser_chromium;
}

}  // namespace olvy_os::local::host
