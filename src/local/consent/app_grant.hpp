#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// One allowed application and the grant file `kesh_apps.json` that holds
// them: a JSON array of grants, pretty-printed with two-space indentation, no
// newline at the end, at most one grant per bundle identifier (compared
// ignoring ASCII case), in the order of each application's last grant.
namespace olvy_os::local::consent {

struct AppGrant {
  std::string bundle_id;     // as the running application reported it, case kept
  std::string team_id;       // the signing team, or "apple-platform"
  std::string display_name;  // the application's name at grant time
  std::string granted_at;    // whole Unix seconds as decimal text; "0" before 1970

  friend bool operator==(const AppGrant&, const AppGrant&) = default;
};

// Keys in declared order: bundle_id, team_id, display_name, granted_at.
void to_json(nlohmann::ordered_json& out, const AppGrant& grant);

inline constexpr std::string_view grants_file_name = "kesh_apps.json";

// kesh_apps.json in the secure store; recomputed on every call.
std::filesystem::path grants_file_path();

// Why an edit of the grant file did not happen.
struct EditFailure {
  enum class Kind {
    damaged,       // the file could not be read or is not a list: it was left as it is
    write_failed,  // the new content could not be written
  };
  Kind kind;
  std::string sentence;  // names the file by its name alone
};

// The grant file in memory. An element that breaks the reading rule (all four
// keys, each a JSON string, each once) is not a grant, but it is kept and
// written back, so one damaged element never costs the other grants (a grant
// key written twice is left out of it, so a rewrite cannot make it a grant).
class AppAllowlist {
 public:
  AppAllowlist() = default;

  // The elements of the file's text. Empty or blank text is an empty list;
  // text that is not UTF-8, not JSON or not an array is refused with a sentence.
  static std::expected<AppAllowlist, std::string> parse(std::string_view text);

  // The grants of the file at `path`, in file order; elements that are not
  // grants are skipped. Empty when the file is missing, unreadable or damaged.
  // Never fails; any thread.
  static std::vector<AppGrant> load(const std::filesystem::path& path);

  // Reads the file, applies `change` and writes the whole result back, under
  // the file's one process-wide lock, so edits from several threads never
  // lose one another. A missing file starts as an empty list; a file that
  // cannot be read or is damaged is never overwritten. Any thread.
  static std::expected<void, EditFailure> edit(const std::filesystem::path& path,
                                               const std::function<void(AppAllowlist&)>& change);

  // Every grant in order.
  std::vector<AppGrant> grants() const;

  // How many elements are kept only because they are not grants.
  std::size_t unreadable_count() const;

  // Removes every element whose bundle_id equals the grant's, ignoring ASCII
  // case, keeping the others' order, then appends the grant.
  void grant_record(AppGrant grant);

  // Removes every element whose bundle_id equals `bundle_id` ignoring ASCII
  // case; an absent identifier changes nothing.
  void revoke(std::string_view bundle_id);

  // The file's exact form; "[]" for an empty list.
  std::string text() const;

 private:
  struct Element {
    std::optional<AppGrant> grant;
    nlohmann::ordered_json kept;  // the element as read, when it is not a grant
  };

  std::vector<Element> elements_;
};

}  // namespace olvy_os::local::consent
