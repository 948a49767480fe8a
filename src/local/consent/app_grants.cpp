/*
 * Allows an application to be driven only while three things agree: it is off the block-list, a
 * grant is stored for it, and the signing team read now is the one stored then. Granting writes
 * that team and checking compares it, so both should be given the same bundle path. The grant file
 * is the shared state; it is loaded or edited anew in each operation. The grant command chains
 * them: find the running app, grant it, then check it like any later caller.
 */
#include "local/consent/app_grants.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "local/apps.hpp"
#include "local/calendar.hpp"
#include "local/consent/block_list.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::consent {

std::expected<AppGrant, ConsentRefusal> check_app(SignatureVerifier& verifier,
                                                  std::string_view bundle_id,
                                                  const std::optional<std::string>& bundle_path) {
  // Tested before the grant file is read, so an entry already stored there cannot unlock a blocked
  // application.
  if (is_blocked_bundle(bundle_id)) return std::unexpected(refusal(RefusalKind::blocked));
  const auto grants = AppAllowlist::load(grants_file_path());
  // The first match in file order decides: if the file holds two entries for one identifier, the
  // team of the second is never compared.
  auto grant = std::ranges::find_if(grants, [&](const AppGrant& g) {
    return text::equals_ignoring_ascii_case(g.bundle_id, bundle_id);
  });
  // Leaving here spares an application without a grant the slow signature reading below.
  if (grant == grants.end()) return std::unexpected(refusal(RefusalKind::not_granted));
  auto team = verifier.team_id(bundle_id, bundle_path);
  if (!team) return std::unexpected(std::move(team.error()));
  // A stored "AB12CD34EF" matches a current "ab12cd34ef"; any other team means the bundle was
  // signed by someone else since the grant.
  if (!text::equals_ignoring_ascii_case(*team, grant->team_id)) {
    return std::unexpected(refusal(RefusalKind::signature_changed));
  }
  return *grant;
}

std::expected<void, ConsentRefusal> grant_app(SignatureVerifier& verifier,
                                              std::string_view bundle_id,
                                              std::string_view display_name,
                                              std::chrono::system_clock::time_point now,
                                              const std::optional<std::string>& bundle_path) {
  if (is_blocked_bundle(bundle_id)) return std::unexpected(refusal(RefusalKind::blocked));
  auto team = verifier.team_id(bundle_id, bundle_path);
  if (!team) return std::unexpected(std::move(team.error()));
  // The identifier keeps the caller's casing here, which is why lookups ignore case.
  AppGrant grant{std::string(bundle_id), std::move(*team), std::string(display_name),
                 files::unix_seconds_text(now)};
  // The callback moves the record out, so it can supply it for one call only.
  auto edited = AppAllowlist::edit(
      grants_file_path(), [&](AppAllowlist& list) { list.grant_record(std::move(grant)); });
  if (edited) return {};
  // Only a damaged file gets its own sentence, because the user has to repair it before a new
  // attempt can work.
  if (edited.error().kind == EditFailure::Kind::damaged) {
    return std::unexpected(ConsentRefusal{
        RefusalKind::protected_config,
        fmt::format("{} It was left as it is, so nothing was granted; fix or remove the file, "
                    "then allow the app again.",
                    edited.error().sentence)});
  }
  return std::unexpected(refusal(RefusalKind::protected_config));
}

std::expected<void, std::string> revoke_app(std::string_view bundle_id) {
  auto edited =
      AppAllowlist::edit(grants_file_path(), [&](AppAllowlist& list) { list.revoke(bundle_id); });
  if (edited) return {};
  if (edited.error().kind == EditFailure::Kind::damaged) {
    return std::unexpected(fmt::format(
        "{} It was left as it is, so the app's grant was not removed.", edited.error().sentence));
  }
  return std::unexpected(
      fmt::format("{} The app's grant was not removed.", edited.error().sentence));
}

std::vector<AppGrant> list_app_grants() {
  return AppAllowlist::load(grants_file_path());
}

std::optional<std::string> running_bundle_path(platform::RunningApplications& system,
                                               std::int64_t pid) {
  // Checked before the cast below: 4294967297 would otherwise narrow to 1 and name another
  // process.
  if (pid < 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  auto app = system.application_with_pid(static_cast<std::int32_t>(pid));
  if (!app) return std::nullopt;
  return app->bundle_path;
}

std::expected<AppGrant, std::string> grant_running_app(const platform::Services& machine,
                                                       std::string_view app) {
  const std::string_view query = text::trim(app);
  auto found = apps::find_app(machine.running_applications, query);
  if (!found) return std::unexpected(fmt::format("No running app matches \"{}\".", query));
  if (!found->bundle_id) {
    return std::unexpected(
        std::string("That app has no bundle identifier, so it can't be allowed."));
  }
  const std::string& bundle_id = *found->bundle_id;
  // Read once and passed to both the grant and the check, so both look at the same copy. When it
  // is empty, the verifier searches by identifier instead.
  const auto bundle_path = running_bundle_path(machine.running_applications, found->pid);

  CodesignVerifier verifier(machine.processes);
  auto granted =
      grant_app(verifier, bundle_id, found->name, machine.clock.system_now(), bundle_path);
  if (!granted) return std::unexpected(std::move(granted.error().message));
  // Placed after the grant has succeeded, so a refused application never leads to a calendar
  // request.
  calendar::request_if_calendar(machine.permissions, bundle_id);
  // Reads the file and the signature again, so success means the stored grant really passes. A
  // refusal here does not take the written grant back.
  auto checked = check_app(verifier, bundle_id, bundle_path);
  if (!checked) return std::unexpected(std::move(checked.error().message));
  return std::move(*checked);
}

}  // namespace olvy_os::local::consent
