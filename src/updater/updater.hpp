#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/identity.hpp"
#include "updater/installer.hpp"
#include "updater/manifest.hpp"

// The signed updater: asks the update endpoint for a later release, keeps what
// it offers under a resource id, and installs one after its signature checks
// out against the compiled-in key. The check is never skipped.
namespace olvy_os::updater {

struct Settings {
  std::string endpoint;    // the manifest's address
  std::string public_key;  // base64 of a minisign public-key file
  std::shared_ptr<Installer> installer;
};

// What a page is offered: the release kept under `rid`.
struct Offer {
  std::int64_t rid = 0;
  std::string version;
  std::string current_version;
  std::string date;
  std::string body;
};
void to_json(nlohmann::ordered_json& out, const Offer& offer);

using Headers = std::vector<std::pair<std::string, std::string>>;

// One per host. Every method may be called from any thread; check and
// install block on the network and belong on the blocking pool.
class Updater {
 public:
  // Set once at start-up, before any page runs.
  void configure(Settings settings);

  // The release offered when the endpoint names a later version than
  // `current`; nothing when it does not.
  std::expected<std::optional<Offer>, std::string> check(const Headers& headers,
                                                         std::string_view current_text,
                                                         const context::SemVer& current);

  // Downloads the release of `rid`, verifies its signature and hands it to the
  // installer. On any failure nothing is installed and `rid` stays offered.
  // Returns the installed version.
  std::expected<std::string, std::string> download_and_install(std::int64_t rid);

  // Forgets the release of `rid`; false when there is none.
  bool close(std::int64_t rid);

  // Ends any check or download soon and refuses new ones; called when the
  // program shuts down, so it never waits on the network.
  void stop();

 private:
  std::expected<Settings, std::string> current_settings() const;

  mutable std::mutex mutex_;  // guards the fields below; never held across the network
  std::optional<Settings> settings_;
  std::map<std::int64_t, Release> offered_;
  std::int64_t next_rid_ = 1;
  std::mutex installing_;  // one installation at a time
  std::atomic<bool> stopped_{false};
};

}  // namespace olvy_os::updater
