/*
 * Decides whether an update manifest offers something newer than the running version and extracts
 * the download for one platform. newer_release parses the version, compares it through is_newer
 * and only then reads the platform entry. Its result has three outcomes: a release, an empty
 * optional when nothing is newer, or a sentence describing the problem.
 */
#include "updater/manifest.hpp"

#include <charconv>
#include <compare>
#include <optional>
#include <tuple>

#include <fmt/format.h>

namespace olvy_os::updater {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Pre-release precedence: identifiers from the left; numbers below words,
// numbers by value, words by their bytes; a shorter list that is a prefix is lower.
std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    auto a_end = a.find('.');
    auto b_end = b.find('.');
    auto x = a.substr(0, a_end);
    auto y = b.substr(0, b_end);
    bool x_number = all_digits(x);
    bool y_number = all_digits(y);
    std::strong_ordering order = std::strong_ordering::equal;
    if (x_number && y_number) {
      // Comparing length first orders numbers of any size without converting them: "9" is below
      // "10" because it is shorter. This relies on there being no leading zeros.
      order = x.size() != y.size() ? x.size() <=> y.size() : x.compare(y) <=> 0;
    } else if (x_number != y_number) {
      order = x_number ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = x.compare(y) <=> 0;
    }
    if (order != 0) return order;
    a = a_end == std::string_view::npos ? std::string_view() : a.substr(a_end + 1);
    b = b_end == std::string_view::npos ? std::string_view() : b.substr(b_end + 1);
  }
  // At least one side is used up here, so what remains decides: "rc" against "rc.1" leaves "" and
  // "1", and "rc" is lower.
  return a.size() <=> b.size();
}

std::string text_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  // A missing field and one of the wrong type both read as empty, so the caller decides which
  // fields are required.
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

std::string_view platform_key() {
  // The string is static because the function returns a view of it.
  static const std::string key = std::string("linux-") + OLVY_ARCH;
  return key;
}

bool is_newer(const context::SemVer& candidate, const context::SemVer& current) {
  auto core = std::tie(candidate.major, candidate.minor, candidate.patch) <=>
              std::tie(current.major, current.minor, current.patch);
  if (core != 0) return core > 0;
  // Exactly one side is a pre-release: 1.2.0 is newer than 1.2.0-rc.1, and not the reverse.
  if (candidate.pre_release.empty() != current.pre_release.empty()) {
    return candidate.pre_release.empty();  // a release is later than its pre-releases
  }
  return compare_pre_release(candidate.pre_release, current.pre_release) > 0;
}

std::expected<std::optional<Release>, std::string> newer_release(const nlohmann::json& manifest,
                                                                 const context::SemVer& current,
                                                                 std::string_view platform) {
  const std::string malformed = "The update server's manifest is not in the expected form.";
  if (!manifest.is_object()) return std::unexpected(malformed);
  Release release;
  release.version = text_field(manifest, "version");
  // Removed before parsing, and the shortened text is what the release keeps: "v1.4.0" is stored
  // as "1.4.0".
  if (release.version.starts_with('v')) release.version.erase(0, 1);
  auto version = context::parse_semver(release.version);
  if (!version) return std::unexpected(malformed);
  // Returning here means that a manifest for the current or an older version is no error, even if
  // its platform entries are missing.
  if (!is_newer(*version, current)) return std::optional<Release>();

  release.notes = text_field(manifest, "notes");
  release.pub_date = text_field(manifest, "pub_date");
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return std::unexpected(malformed);
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return std::unexpected(fmt::format("Version {} has no download for this machine ({}).",
                                       release.version, platform));
  }
  release.url = text_field(*entry, "url");
  release.signature = text_field(*entry, "signature");
  // Notes and date may stay empty, but a release without an address or a signature is not handed
  // on.
  if (release.url.empty() || release.signature.empty()) return std::unexpected(malformed);
  return std::optional<Release>(std::move(release));
}

}  // namespace olvy_os::updater
