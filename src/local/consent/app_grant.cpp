/*
 * Keeps the list of allowed applications as an ordered vector in which each element is either a
 * grant or the raw JSON that failed to be one. parse builds that vector from text and text() turns
 * it back, so a read and rewrite carries damaged elements along. load is the lenient reader, while
 * edit wraps parse, the caller's change and text() in one locked update of the file. Bundle
 * identifiers are matched ignoring ASCII case, both when recording and when revoking.
 */
#include "local/consent/app_grant.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local::consent {
namespace {

constexpr std::string_view log_target = "olvy_os::local::consent";
constexpr std::array<const char*, 4> grant_keys = {"bundle_id", "team_id", "display_name",
                                                   "granted_at"};

using Event = nlohmann::ordered_json::parse_event_t;

bool is_grant_key(std::string_view key) {
  return std::ranges::find(grant_keys, key) != grant_keys.end();
}

// A grant when the element holds all four keys as JSON strings, none of
// them written twice.
std::optional<AppGrant> grant_from(const nlohmann::ordered_json& element, bool repeated) {
  // A repeated key refuses the whole element, because the parsed value shows only the last text
  // and the earlier one is lost.
  if (repeated || !element.is_object()) return std::nullopt;
  std::array<std::string, 4> values;
  for (std::size_t i = 0; i < grant_keys.size(); ++i) {
    auto found = element.find(grant_keys[i]);
    if (found == element.end() || !found->is_string()) return std::nullopt;
    // values follows the order of grant_keys, which must match the field order of AppGrant: the
    // aggregate below is filled by position.
    values[i] = found->get<std::string>();
  }
  return AppGrant{std::move(values[0]), std::move(values[1]), std::move(values[2]),
                  std::move(values[3])};
}

// The bundle identifier an element names, grant or not, so a new grant also
// replaces a damaged record of the same application.
std::optional<std::string_view> element_bundle_id(const std::optional<AppGrant>& grant,
                                                  const nlohmann::ordered_json& kept) {
  // The returned view points into the element, so it is valid only while that element is neither
  // changed nor moved.
  if (grant) return std::string_view(grant->bundle_id);
  if (!kept.is_object()) return std::nullopt;
  auto found = kept.find("bundle_id");
  if (found == kept.end() || !found->is_string()) return std::nullopt;
  return std::string_view(found->get_ref<const std::string&>());
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const AppGrant& grant) {
  out = nlohmann::ordered_json::object();
  out["bundle_id"] = grant.bundle_id;
  out["team_id"] = grant.team_id;
  out["display_name"] = grant.display_name;
  out["granted_at"] = grant.granted_at;
}

std::filesystem::path grants_file_path() {
  return workspace::secure_store_dir() / grants_file_name;
}

std::expected<AppAllowlist, std::string> AppAllowlist::parse(std::string_view text) {
  const std::string name(grants_file_name);
  if (!files::is_valid_utf8(text)) {
    return std::unexpected(fmt::format("The settings file {} is not UTF-8 text.", name));
  }
  AppAllowlist list;
  // Blank text is not valid JSON, so it has to be settled before the parser sees it.
  if (text::trim(text).empty()) return list;

  // The parsed value keeps only the last of two equal keys, so repeats are
  // noted while parsing: elements of the top-level array start at depth 1 and
  // their own keys sit at depth 2.
  std::map<std::size_t, std::set<std::string>> repeated;  // element index -> grant keys
  std::size_t started = 0;
  std::set<std::string> keys;
  // For [{"team_id":"A"},{"team_id":"B","team_id":"C"}] the second element raises started to 2 and
  // clears keys; its second team_id fails to insert, so repeated[1] holds "team_id". Keys of
  // nested objects sit deeper than 2 and are ignored.
  const auto note = [&](int depth, Event event, nlohmann::ordered_json& parsed) {
    if (depth == 1 &&
        (event == Event::object_start || event == Event::array_start || event == Event::value)) {
      ++started;
      keys.clear();
    } else if (depth == 2 && event == Event::key && started > 0) {
      auto key = parsed.get<std::string>();
      if (is_grant_key(key) && !keys.insert(key).second) repeated[started - 1].insert(key);
    }
    // Returning true keeps every parsed value, so the indexes counted here stay in step with those
    // of the finished array.
    return true;
  };
  // The final false turns exceptions off: bad JSON comes back as a discarded value, tested next.
  auto value = nlohmann::ordered_json::parse(text, note, false);
  if (value.is_discarded()) {
    return std::unexpected(fmt::format("The settings file {} is not valid JSON.", name));
  }
  if (!value.is_array()) {
    return std::unexpected(fmt::format("The settings file {} does not hold a JSON list.", name));
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto twice = repeated.find(i);
    // grant_from copies the strings it needs, so value[i] is still whole and can be moved into
    // kept when it is not a grant.
    Element element{grant_from(value[i], twice != repeated.end()), nullptr};
    if (!element.grant) {
      element.kept = std::move(value[i]);
      // Only the last of a repeated key survived parsing; written back alone it
      // would turn the element into a grant nobody made, so it is left out.
      if (twice != repeated.end()) {
        // With the key gone, the next parse finds fewer than four keys and again refuses the
        // element.
        for (const auto& key : twice->second) element.kept.erase(key);
      }
    }
    list.elements_.push_back(std::move(element));
  }
  return list;
}

// A missing or damaged file looks the same here as one with no grants; edit is the call that tells
// them apart.
std::vector<AppGrant> AppAllowlist::load(const std::filesystem::path& path) {
  auto text = files::SettingsFile(path).read_text();
  if (!text) return {};
  auto list = parse(*text);
  if (!list) return {};
  return list->grants();
}

std::expected<void, EditFailure> AppAllowlist::edit(
    const std::filesystem::path& path, const std::function<void(AppAllowlist&)>& change) {
  // update_text reports every failure as plain text, so this records whether the lambda itself
  // refused, which is what separates damaged from write_failed.
  std::optional<EditFailure> refused;
  auto written = files::SettingsFile(path).update_text(
      [&](const files::Loaded<std::string>& current) -> files::SettingsFile::Outcome {
        AppAllowlist list;
        // Only a missing file may start from an empty list. Treating another read error that way
        // would overwrite grants that could not be read.
        if (!current && current.error().kind != files::LoadError::missing) {
          refused = EditFailure{EditFailure::Kind::damaged, current.error().sentence};
          return std::unexpected(current.error().sentence);
        }
        if (current) {
          auto parsed = parse(*current);
          if (!parsed) {
            refused = EditFailure{EditFailure::Kind::damaged, parsed.error()};
            return std::unexpected(parsed.error());
          }
          list = std::move(*parsed);
        }
        // Runs only after the current content has been read and parsed, so a refused edit never
        // calls it. It works on the list inside the update and should not start another edit of
        // the same file.
        change(list);
        // Counted after the change, since a revoke or a new grant may have removed a damaged
        // element.
        if (const auto kept = list.unreadable_count(); kept > 0) {
          log::warn(log_target,
                    fmt::format("[machine] {} holds {} element(s) that are not grants; they are "
                                "kept and skipped",
                                grants_file_name, kept));
        }
        return list.text();
      });
  if (written) return {};
  if (refused) {
    log::warn(log_target, fmt::format("[machine] {} was left as it is: {}", grants_file_name,
                                      refused->sentence));
    return std::unexpected(std::move(*refused));
  }
  // Nothing was refused inside the lambda, so the failure came from the update around it.
  return std::unexpected(EditFailure{EditFailure::Kind::write_failed, written.error()});
}

std::vector<AppGrant> AppAllowlist::grants() const {
  std::vector<AppGrant> out;
  for (const auto& element : elements_) {
    if (element.grant) out.push_back(*element.grant);
  }
  return out;
}

std::size_t AppAllowlist::unreadable_count() const {
  return static_cast<std::size_t>(
      std::ranges::count_if(elements_, [](const Element& e) { return !e.grant; }));
}

void AppAllowlist::grant_record(AppGrant grant) {
  // Must come before the append, or it would erase the new grant too. Granting "com.example.App"
  // again drops the old "COM.EXAMPLE.APP" and moves the application to the end.
  revoke(grant.bundle_id);
  elements_.push_back(Element{std::move(grant), nullptr});
}

void AppAllowlist::revoke(std::string_view bundle_id) {
  std::erase_if(elements_, [&](const Element& element) {
    auto named = element_bundle_id(element.grant, element.kept);
    // An element with no readable bundle_id matches nothing, so it survives every revoke.
    return named && text::equals_ignoring_ascii_case(*named, bundle_id);
  });
}

std::string AppAllowlist::text() const {
  auto array = nlohmann::ordered_json::array();
  for (const auto& element : elements_) {
    if (element.grant) {
      // Converts through the to_json above, which fixes the key order in the file.
      array.push_back(*element.grant);
    } else {
      // The raw element goes back in its old place, so damaged and good records keep their
      // relative order.
      array.push_back(element.kept);
    }
  }
  // Invalid UTF-8 in a name is replaced rather than failing the whole write.
  return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace olvy_os::local::consent
