#include "local/consent/signature.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::consent {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only absolute paths are handed to codesign, so a listed name can never be
// read as one of its options.
bool is_bundle_path(std::string_view path) {
  return path.starts_with('/');
}

platform::ProcessRequest codesign_request(std::vector<std::string> arguments) {
  platform::ProcessRequest request;
  request.program = "codesign";
  request.arguments = std::move(arguments);
  request.time_limit = CodesignVerifier::tool_time_limit;
  return request;
}

}  // namespace

bool is_queryable_bundle_id(std::string_view bundle_id) {
  return !bundle_id.empty() && std::ranges::all_of(bundle_id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

std::string spotlight_query(std::string_view bundle_id) {
  return fmt::format("kMDItemCFBundleIdentifier == '{}'", bundle_id);
}

std::expected<std::string, ConsentRefusal> parse_team_id(std::string_view output) {
  constexpr std::string_view team_prefix = "TeamIdentifier=";
  std::optional<std::string> candidate;
  bool apple_root = false;
  for (std::string_view line : lines_of(output)) {
    if (line.starts_with(team_prefix)) {
      const std::string_view value = text::trim(line.substr(team_prefix.size()));
      if (!value.empty() && !text::equals_ignoring_ascii_case(value, "not set")) {
        candidate = std::string(value);
      }
    }
    if (text::trim(line).starts_with("Authority=Apple Root CA")) apple_root = true;
  }
  if (candidate) return *candidate;
  if (apple_root) return std::string(apple_platform_team);
  return std::unexpected(refusal(RefusalKind::signature_changed));
}

std::expected<std::string, ConsentRefusal> CodesignVerifier::find_bundle(
    std::string_view bundle_id) {
  const auto not_found = std::unexpected(refusal(RefusalKind::not_granted));
  if (!is_queryable_bundle_id(bundle_id)) return not_found;
  platform::ProcessRequest request;
  request.program = "mdfind";
  request.arguments = {spotlight_query(bundle_id)};
  request.time_limit = tool_time_limit;
  auto ran = runner_.run_process(request);
  if (!ran || !ran->succeeded() || !files::is_valid_utf8(ran->standard_output)) {
    return not_found;
  }
  for (std::string_view line : lines_of(ran->standard_output)) {
    const std::string_view path = text::trim(line);
    if (path.empty()) continue;
    if (!is_bundle_path(path)) return not_found;
    return std::string(path);
  }
  return not_found;
}

std::expected<std::string, ConsentRefusal> CodesignVerifier::team_id(
    std::string_view bundle_id, const std::optional<std::string>& bundle_path) {
  // The filter holds even with a known path: an identifier Spotlight would
  // never be asked about is never granted either.
  if (!is_queryable_bundle_id(bundle_id)) {
    return std::unexpected(refusal(RefusalKind::not_granted));
  }
  std::string path;
  if (bundle_path && is_bundle_path(*bundle_path)) {
    path = *bundle_path;
  } else {
    auto found = find_bundle(bundle_id);
    if (!found) return std::unexpected(std::move(found.error()));
    path = std::move(*found);
  }

  const auto changed = std::unexpected(refusal(RefusalKind::signature_changed));
  auto described = runner_.run_process(codesign_request({"-dv", "--verbose=4", path}));
  if (!described) return changed;
  // codesign describes a signature on standard error; its exit status says
  // nothing the description does not.
  const std::string& shown =
      described->standard_error.empty() ? described->standard_output : described->standard_error;
  auto team = parse_team_id(files::lossy_utf8(shown));
  if (!team) return team;

  // A description is only what the bundle claims; the team counts once the
  // signature is shown to hold over the bundle as it is now.
  auto verified = runner_.run_process(codesign_request({"--verify", "--deep", "--strict", path}));
  if (!verified || !verified->succeeded()) return changed;
  return team;
}

}  // namespace olvy_os::local::consent
