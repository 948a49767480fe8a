#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "local/consent/refusal.hpp"
#include "platform/process_runner.hpp"

// The code-signing team of an application, which pins each grant: an
// application replaced by a differently signed copy loses its grant.
namespace olvy_os::local::consent {

// The team of platform binaries signed by Apple's own root without a team.
inline constexpr std::string_view apple_platform_team = "apple-platform";

class SignatureVerifier {
 public:
  virtual ~SignatureVerifier() = default;

  // The signing team of the application with `bundle_id`. `bundle_path` is
  // the bundle of the running process that will be driven, when known; the
  // team is then read from that very copy instead of the first one the system
  // lists for the identifier. Refusals: `not_granted` when the application
  // cannot be found, `signature_changed` when its signature cannot be read or
  // does not verify. Blocking: runs the system's tools; never on the main
  // thread.
  virtual std::expected<std::string, ConsentRefusal> team_id(
      std::string_view bundle_id, const std::optional<std::string>& bundle_path) = 0;
};

// True when the identifier is not empty and holds only ASCII letters, digits,
// ".", "-" and "_": the only identifiers ever put into a Spotlight query, so a
// quote or a space never reaches it.
bool is_queryable_bundle_id(std::string_view bundle_id);

// "kMDItemCFBundleIdentifier == '<id>'".
std::string spotlight_query(std::string_view bundle_id);

// The team named by `codesign -dv` output: the last "TeamIdentifier=" line
// (at the first column) whose trimmed value is neither empty nor "not set"
// (ASCII case ignored); without one, "apple-platform" when a line, leading
// white space removed, begins "Authority=Apple Root CA"; otherwise refused
// as `signature_changed`. Lines end at line feeds; a carriage return before
// one is dropped.
std::expected<std::string, ConsentRefusal> parse_team_id(std::string_view output);

// Finds the bundle with `mdfind` (unless its path is known), reads its team
// with `codesign -dv --verbose=4` and trusts the team only when
// `codesign --verify --deep --strict` accepts the bundle. Every tool runs
// through the runner with an argument vector.
class CodesignVerifier final : public SignatureVerifier {
 public:
  // Each tool run is ended after this long; a hung tool refuses the check.
  static constexpr std::chrono::seconds tool_time_limit{120};

  explicit CodesignVerifier(platform::ProcessRunner& runner) : runner_(runner) {}

  std::expected<std::string, ConsentRefusal> team_id(
      std::string_view bundle_id, const std::optional<std::string>& bundle_path) override;

 private:
  // The first bundle Spotlight lists for the identifier.
  std::expected<std::string, ConsentRefusal> find_bundle(std::string_view bundle_id);

  platform::ProcessRunner& runner_;
};

}  // namespace olvy_os::local::consent
