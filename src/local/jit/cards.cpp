/*
 * Turns a missing permission into a consent card and, once the user allows it, into a grant. The
 * ensure functions test the permission first, raise a card through the registry only when it is
 * missing, and test again after an allowed answer, because the answer alone does not prove access.
 * While they block, the answer arrives on another thread, where apply_grant makes or confirms the
 * grant before the registry releases the waiting requests.
 */
#include "local/jit/cards.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/host_events.hpp"
#include "local/act/app_gate.hpp"
#include "local/browser_chromium/relay.hpp"
#include "local/calendar.hpp"
#include "local/consent/app_grants.hpp"
#include "paths/paths.hpp"
#include "platform/services.hpp"
#include "workspace/access.hpp"
#include "workspace/grants.hpp"

namespace olvy_os::local::jit {
namespace {

namespace fs = std::filesystem;

// Used in two places: after a card that was allowed while the switch still reads off, and in
// apply_grant when the user answers before turning it on.
constexpr std::string_view accessibility_off_text =
    "macOS Accessibility is still off for Olvy OS, so nothing on screen can be read or pressed. "
    "The user has a card on screen to turn it on; nothing runs until they do.";
constexpr std::string_view screen_recording_off_text =
    "macOS Screen Recording is still off for Olvy OS, so nothing can be seen this way. The user "
    "has a card on screen to turn it on; nothing runs until they do.";
constexpr std::string_view unresolvable_folder_text =
    "That path is outside the folders you granted and could not be resolved.";

// Cards need the set-up step to have run.
bool cards_ready(const command::App& app) {
  return app.host_state().set_up();
}

// A file about to be written does not exist yet; its folder decides, or
// granting the folder could never let the write through.
bool accessible_or_folder_accessible(const fs::path& path) {
  // symlink_status does not follow links, so a dangling link counts as present and is judged by
  // its own path. For a new file /a/b/new.txt the type is not_found and /a/b is tested; a bare
  // new.txt has no parent, so the name itself is tested.
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::not_found ||
      path.parent_path().empty()) {
    return workspace::is_path_accessible_canonical(path);
  }
  return workspace::is_path_accessible_canonical(path.parent_path());
}

// Shared path of the two macOS switches: no card when `granted` already says yes, otherwise one
// card and a second look. Requests of one kind pass the same subject, so a single answer can
// settle several waiting threads.
std::expected<void, std::string> ensure_os_permission(const command::App& app, GrantKind kind,
                                                      std::string_view display_name,
                                                      std::string_view purpose,
                                                      bool (*granted)(const command::App&),
                                                      std::string_view still_off) {
  if (granted(app)) return {};
  if (!cards_ready(app)) return std::unexpected(std::string(not_started_text));
  // The error is already a full sentence for the caller (denied, timed out or withdrawn), so it is
  // passed on unchanged.
  if (auto asked = ask_with_timeout_as(app, kind, "", std::string(display_name),
                                       std::string(purpose), card_timeout(), std::nullopt);
      !asked) {
    return asked;
  }
  // Asked of the system again, because resolve_subject can settle a request as allowed without
  // testing the switch.
  if (granted(app)) return {};
  return std::unexpected(std::string(still_off));
}

bool accessibility_granted(const command::App& app) {
  return app.machine().permissions.accessibility_trusted();
}

bool screen_recording_granted(const command::App& app) {
  return app.machine().permissions.screen_capture_allowed();
}

}  // namespace

std::expected<void, std::string> ask_with_timeout_as(const command::App& app, GrantKind kind,
                                                     std::string subject, std::string display_name,
                                                     std::string action,
                                                     std::chrono::milliseconds timeout,
                                                     std::optional<std::string> actor) {
  // The lambda may hold `app` by reference: ask calls it on this thread and does not keep it after
  // returning.
  return registry(app).ask(
      [&app](const GrantRequestEvent& event) {
        nlohmann::ordered_json payload = event;
        app.emit(std::string(command::host_events::grant_request), std::move(payload));
      },
      kind, std::move(subject), std::move(display_name), std::move(action), timeout,
      std::move(actor));
}

std::expected<void, std::string> ensure_accessibility(const command::App& app,
                                                      std::string_view purpose) {
  return ensure_os_permission(app, GrantKind::accessibility, "Accessibility", purpose,
                              &accessibility_granted, accessibility_off_text);
}

std::expected<void, std::string> ensure_screen_recording(const command::App& app,
                                                         std::string_view purpose) {
  return ensure_os_permission(app, GrantKind::screen_recording, "Screen Recording", purpose,
                              &screen_recording_granted, screen_recording_off_text);
}

std::expected<void, std::string> ensure_folder(const command::App& app, std::string_view path,
                                               std::string_view action) {
  // The file system would read the name only up to a NUL and find some other folder.
  if (workspace::holds_nul(path)) return std::unexpected(std::string(unresolvable_folder_text));
  const fs::path given{std::string(path)};
  if (accessible_or_folder_accessible(given)) return {};

  std::error_code ec;
  // A directory is offered itself, anything else through its parent: /a/b/c.txt offers /a/b. A
  // failed is_directory also falls back to the parent, and a bare file name leaves nothing to
  // offer.
  fs::path folder = fs::is_directory(given, ec) ? given : given.parent_path();
  if (folder.empty()) return std::unexpected(std::string(unresolvable_folder_text));
  // Resolves links and dot segments, so the ungrantable check, the card and the grant all work on
  // the real location. It needs an existing folder: for /a/new/c.txt without /a/new it fails and
  // no card is raised.
  folder = fs::canonical(folder, ec);
  if (ec) return std::unexpected(std::string(unresolvable_folder_text));

  // Neither the disk's root nor the home folder is ever offered on a card.
  if (workspace::is_ungrantable_folder(folder)) {
    return std::unexpected(std::string(unresolvable_folder_text));
  }
  std::string display_name = folder.filename().string();
  if (display_name.empty()) display_name = folder.string();

  if (!cards_ready(app)) return std::unexpected(std::string(not_started_text));
  // The canonical folder is the subject, so requests for /a/b/x and /a/b/y both wait on /a/b and
  // one answer settles both.
  if (auto asked = ask_with_timeout_as(app, GrantKind::folder, folder.string(), display_name,
                                       std::string(action), card_timeout(), std::nullopt);
      !asked) {
    return asked;
  }
  // Tests the path the caller will use, not the folder on the card.
  if (accessible_or_folder_accessible(given)) return {};
  return std::unexpected(std::string(
      "That folder is still outside what you allowed, so nothing was read or written."));
}

// Called by respond with the registry's lock released. Success settles the requests as allowed and
// an error as denied; the error text goes back to whoever answered the card. Application and
// folder cards create a grant here, while the other kinds only confirm a state that is changed
// elsewhere.
std::expected<void, std::string> apply_grant(const command::App& app, GrantKind kind,
                                             const std::string& subject,
                                             const std::string& display_name) {
  switch (kind) {
    case GrantKind::app: {
      consent::CodesignVerifier verifier(app.machine().processes);
      if (auto granted =
              consent::grant_app(verifier, subject, display_name, app.machine().clock.system_now(),
                                 act::bundle_path_of_running(app, subject));
          !granted) {
        return std::unexpected(granted.error().message);
      }
      // Reached only after the grant succeeded; its outcome plays no part in the answer.
      calendar::request_if_calendar(app.machine().permissions, subject);
      return {};
    }
    case GrantKind::folder: {
      // A grant that could not be saved says so, rather than blaming the folder.
      if (auto granted = workspace::grant_folder_access(subject, display_name); !granted) {
        return std::unexpected(granted.error());
      }
      // A saved grant may still not open the folder, so access is tested before the waiters are
      // told it was allowed.
      if (workspace::is_path_accessible_canonical(fs::path(subject))) return {};
      return std::unexpected(
          std::string("That folder cannot be granted — it is a protected location."));
    }
    case GrantKind::accessibility:
      if (accessibility_granted(app)) return {};
      return std::unexpected(std::string(accessibility_off_text));
    case GrantKind::screen_recording:
      if (screen_recording_granted(app)) return {};
      return std::unexpected(std::string(screen_recording_off_text));
    case GrantKind::pairing:
      if (browser_chromium::chromium_status(app).connected) return {};
      return std::unexpected(fmt::format("{} is not paired yet.", display_name));
  }
  return std::unexpected(std::string("Unknown card kind."));
}

}  // namespace olvy_os::local::jit
