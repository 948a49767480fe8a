/*
 * Decides whether an application may be driven, and turns to the user only when the refusal is a
 * missing grant. The bundle path is found once, from the pid or the bundle id, and serves both
 * signature checks. After a card is allowed, the STOP flag and the application are checked again,
 * so success comes only from a check that passed.
 */
#include "local/act/app_gate.hpp"

#include "command/app.hpp"
#include "local/act/driving.hpp"
#include "local/apps.hpp"
#include "local/consent/app_grants.hpp"
#include "local/consent/signature.hpp"
#include "local/jit/cards.hpp"
#include "platform/services.hpp"
#include "text/ascii.hpp"

namespace olvy_os::local::act {

std::optional<std::string> bundle_path_of_pid(const command::App& app, std::int64_t pid) {
  return consent::running_bundle_path(app.machine().running_applications, pid);
}

// The first match decides: if two copies run, the later one is not looked at, even when the first
// has no known path. Pass a pid to the gate when a particular copy is meant.
std::optional<std::string> bundle_path_of_running(const command::App& app,
                                                  std::string_view bundle_id) {
  for (const auto& running : apps::running_apps(app.machine().running_applications)) {
    if (running.bundle_id && text::equals_ignoring_ascii_case(*running.bundle_id, bundle_id)) {
      return bundle_path_of_pid(app, running.pid);
    }
  }
  return std::nullopt;
}

std::expected<void, std::string> ensure_app_drivable(const command::App& app,
                                                     const std::optional<std::string>& bundle_id,
                                                     std::string_view display_name,
                                                     std::string_view action,
                                                     const std::optional<std::string>& actor,
                                                     std::optional<std::int64_t> pid) {
  if (!bundle_id) {
    return std::unexpected(
        std::string("That app could not be identified, so it cannot be driven."));
  }
  // With a pid, the bundle id plays no part in finding the path. The path may be absent, and
  // check_app receives it that way.
  const auto bundle_path =
      pid ? bundle_path_of_pid(app, *pid) : bundle_path_of_running(app, *bundle_id);
  consent::CodesignVerifier verifier(app.machine().processes);
  auto checked = consent::check_app(verifier, *bundle_id, bundle_path);
  if (checked) return {};
  // Refusals of another kind end here without a card, so the user is not offered a grant that
  // would not answer them.
  if (checked.error().kind != consent::RefusalKind::not_granted) {
    return std::unexpected(checked.error().message);
  }
  if (auto asked =
          jit::ask_with_timeout_as(app, jit::GrantKind::app, *bundle_id, std::string(display_name),
                                   std::string(action), jit::card_timeout(), actor);
      !asked) {
    return asked;
  }
  // STOP may have been pressed while the card waited.
  if (auto running = refuse_if_stopped(app); !running) return running;
  // The card's apply step wrote the grant; the signature may still have moved.
  auto again = consent::check_app(verifier, *bundle_id, bundle_path);
  if (again) return {};
  return std::unexpected(again.error().message);
}

}  // namespace olvy_os::local::act
