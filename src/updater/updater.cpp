/*
 * Carries an update through two separate calls: check fetches the manifest and stores a later
 * release under a fresh id, and download_and_install takes that id, fetches the program, verifies
 * it and passes it to the installer. The offer sent to the page leaves out the address and
 * signature, which stay in the stored release. One mutex guards settings and offers for short
 * copies, a second serialises installations, and an atomic flag handed to both fetches lets stop
 * reach them without a lock. Until configure has run, both calls return an error.
 */
#include "updater/updater.hpp"

#include <chrono>

#include <fmt/format.h>

#include "log/log.hpp"
#include "updater/http.hpp"
#include "updater/minisign.hpp"

namespace olvy_os::updater {
namespace {

constexpr std::string_view log_target = "olvy_os::updater";
constexpr http::Limits manifest_limits{std::chrono::seconds(30), 1024 * 1024};
constexpr http::Limits program_limits{std::chrono::minutes(15), 512 * 1024 * 1024};

}  // namespace

void to_json(nlohmann::ordered_json& out, const Offer& offer) {
  out = nlohmann::ordered_json{{"rid", offer.rid},
                               {"version", offer.version},
                               {"current_version", offer.current_version},
                               {"date", offer.date},
                               {"body", offer.body}};
}

void Updater::configure(Settings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

// Returns a copy, so callers work without the lock and their shared pointer keeps the installer
// alive. Settings without an installer count as absent, which lets callers dereference it
// untested.
std::expected<Settings, std::string> Updater::current_settings() const {
  std::lock_guard lock(mutex_);
  if (!settings_ || !settings_->installer) {
    return std::unexpected(std::string("Updates are not set up in this program."));
  }
  return *settings_;
}

std::expected<std::optional<Offer>, std::string> Updater::check(const Headers& headers,
                                                                std::string_view current_text,
                                                                const context::SemVer& current) {
  auto settings = current_settings();
  if (!settings) return std::unexpected(settings.error());
  auto body = http::get(settings->endpoint, headers, manifest_limits, &stopped_);
  if (!body) return std::unexpected(body.error());
  // The last argument turns exceptions off: text that is not JSON becomes a discarded value, left
  // for newer_release to judge.
  auto manifest = nlohmann::json::parse(body->begin(), body->end(), nullptr, false);
  auto release = newer_release(manifest, current, platform_key());
  if (!release) return std::unexpected(release.error());
  if (!*release) return std::optional<Offer>();

  Offer offer;
  offer.version = (*release)->version;
  offer.current_version = std::string(current_text);
  offer.date = (*release)->pub_date;
  offer.body = (*release)->notes;
  {
    // Taking the number and storing the release under one lock gives simultaneous checks different
    // ids. Checking twice for the same version yields two offers, say 1 and 2.
    std::lock_guard lock(mutex_);
    offer.rid = next_rid_++;
    offered_.emplace(offer.rid, std::move(**release));
  }
  log::info(log_target, fmt::format("update {} offered", offer.version));
  return std::optional<Offer>(std::move(offer));
}

std::expected<std::string, std::string> Updater::download_and_install(std::int64_t rid) {
  auto settings = current_settings();
  if (!settings) return std::unexpected(settings.error());
  // Taken before the lookup: a second call for the same `rid` waits, then finds the offer erased
  // if the first one succeeded, and does not install again.
  std::lock_guard one_at_a_time(installing_);
  Release release;
  {
    std::lock_guard lock(mutex_);
    auto it = offered_.find(rid);
    if (it == offered_.end()) {
      return std::unexpected(
          std::string("That update is no longer offered; check for updates again."));
    }
    // A copy, because the lock is dropped before the download and close may erase the entry
    // meanwhile. The stored one remains for another try after a failure.
    release = it->second;
  }

  auto program = http::get(release.url, {}, program_limits, &stopped_);
  if (!program) return std::unexpected(program.error());
  if (auto verified = minisign::verify(*program, release.signature, settings->public_key);
      !verified) {
    log::warn(log_target, fmt::format("update {} refused: {}", release.version, verified.error()));
    return std::unexpected(verified.error() + " Nothing was installed.");
  }
  if (auto installed = settings->installer->install(*program); !installed) {
    log::error(log_target,
               fmt::format("update {} not installed: {}", release.version, installed.error()));
    return std::unexpected(installed.error());
  }
  {
    std::lock_guard lock(mutex_);
    offered_.erase(rid);
  }
  log::info(log_target, fmt::format("update {} installed", release.version));
  return release.version;
}

void Updater::stop() {
  stopped_ = true;
}

bool Updater::close(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  return offered_.erase(rid) > 0;
}

}  // namespace olvy_os::updater
