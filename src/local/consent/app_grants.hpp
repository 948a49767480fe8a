#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local/consent/app_grant.hpp"
#include "local/consent/refusal.hpp"
#include "local/consent/signature.hpp"
#include "platform/services.hpp"

// The operations on application grants. Nothing is cached: each reads the
// grant file afresh, and the checks run the signing tools on every call, so
// they block and belong on the blocking pool.
namespace olvy_os::local::consent {

// The stored grant for the application (a copy), when it is not block-listed,
// a grant exists (bundle identifiers compared ignoring ASCII case) and the
// application's current signing team equals the grant's (ASCII case ignored).
// Refusals: `blocked`, `not_granted`, the verifier's refusal, or
// `signature_changed`. `bundle_path`: the running copy's bundle, when known.
std::expected<AppGrant, ConsentRefusal> check_app(
    SignatureVerifier& verifier, std::string_view bundle_id,
    const std::optional<std::string>& bundle_path = std::nullopt);

// Writes a grant pinned to the application's current signing team, replacing
// any grant of the same identifier and moving it to the end of the file. The
// team is read before the grant file's lock is taken. Refusals: `blocked` and
// the verifier's refusal (nothing written), `protected_config` when the file
// could not be written or is damaged (then left as it is).
std::expected<void, ConsentRefusal> grant_app(
    SignatureVerifier& verifier, std::string_view bundle_id, std::string_view display_name,
    std::chrono::system_clock::time_point now,
    const std::optional<std::string>& bundle_path = std::nullopt);

// Removes the application's grant (ASCII case ignored). The file is written
// even when nothing was removed, and created when missing. A sentence when
// the file is damaged (left as it is) or could not be written: the grant may
// still be there, so the caller must not report success.
std::expected<void, std::string> revoke_app(std::string_view bundle_id);

// The grants in file order; empty when the file is missing or damaged.
std::vector<AppGrant> list_app_grants();

// The bundle path of the running process `pid`, when the system knows it.
std::optional<std::string> running_bundle_path(platform::RunningApplications& system,
                                               std::int64_t pid);

// The grant command's body: finds the running application by name or bundle
// identifier (the trimmed `app`), grants it with its name, asks for calendar
// access when it is the system calendar, and answers the grant as `check_app`
// then reads it. Blocking: runs the signing tools twice.
std::expected<AppGrant, std::string> grant_running_app(const platform::Services& machine,
                                                       std::string_view app);

}  // namespace olvy_os::local::consent
