#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/identity.hpp"

// The update manifest as the updater reads it: the newest release, its notes
// and date, and for each platform the address of the program and its signature.
namespace olvy_os::updater {

struct Release {
  std::string version;  // as the manifest writes it, without a leading "v"
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

// The manifest's platform key for this machine: "linux-" + the processor name.
std::string_view platform_key();

// True when `candidate` is a later version than `current` (semantic-version
// precedence; build texts do not count).
bool is_newer(const context::SemVer& candidate, const context::SemVer& current);

// The release of `manifest` when its version is later than `current`; an
// empty version when it is not. A later release without an entry for
// `platform` is an error, as is a manifest of the wrong shape.
std::expected<std::optional<Release>, std::string> newer_release(const nlohmann::json& manifest,
                                                                 const context::SemVer& current,
                                                                 std::string_view platform);

}  // namespace olvy_os::updater
