#pragma once

#include <nlohmann/json.hpp>
#include <string>

// What this host is and which machine features this build offers.
namespace olvy_os::local::host {

struct HostPlatform {
  std::string os;    // always "macos": the interface speaks the Mac's words
  std::string arch;  // the processor the program was built for
};

// Keys in order: os, arch.
void to_json(nlohmann::ordered_json& out, const HostPlatform& host);

HostPlatform host_platform();

// Constants of this build: every feature is offered.
struct LocalCapabilities {
  std::string os = "macos";
  bool os_permissions = true;
  bool see = true;
  bool act = true;
  bool vision = true;
  bool watch = true;
  bool browser_safari = true;
  bool browser_chromium = true;
};

// Keys in declared order, all always written.
void to_json(nlohmann::ordered_json& out, const LocalCapabilities& capabilities);

}  // namespace olvy_os::local::host
