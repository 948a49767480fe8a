#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Which file a knowledge entry gets. A title gives a name; two entries of one
// title in one folder get "T.md", "T 2.md", …, so no file holds two entries,
// and an entry keeps its name across rewrites.
namespace olvy_os::workspace {

// A file system allows this many bytes in one name.
inline constexpr std::size_t max_file_name_bytes = 255;

// The `copy`th file name of a title (1 gives "T.md", 2 "T 2.md", …): the nine
// characters files cannot carry become "-", control characters (NUL
// included) are dropped, white space and then dashes are trimmed, "Untitled"
// when nothing is left; the name is cut at a UTF-8 character boundary so that
// with the copy's suffix and ".md" it fits in 255 bytes.
std::string ke_file_name(std::string_view title, int copy = 1);

// The first file name of a title; also names the documents of skill packs.
inline std::string sanitize_filename(std::string_view title) {
  return ke_file_name(title);
}

// Which copy of `title` the file name `name` is, or nothing when it is no
// file name of that title.
std::optional<int> ke_copy_of(std::string_view title, std::string_view name);

// Whose file `path` is, by the id in its front matter.
struct FileOwner {
  enum class Kind { nothing, entry, no_id, unusable };  // unusable: a folder, unreadable
  Kind kind = Kind::nothing;
  std::string id;  // for `entry`
};
FileOwner file_owner(const std::filesystem::path& path);

// The file of entry `id` (empty for an entry without one) titled `title` in
// `folder`. Its indexed file when that is still a name of this title in this
// folder and no other entry's; else the first of the title's names that is
// free: no file there, a file of this entry, or a file without an id that
// the index gives to no other entry. `paths` is the id-to-path index, read
// under its lock.
std::filesystem::path choose_ke_file(const std::filesystem::path& folder, std::string_view title,
                                     const std::string& id,
                                     const std::map<std::string, std::string>& paths);

// Points `id` at `path` and drops any other id that pointed there, so a path
// always names one entry (a removed file is then reported for that one).
void index_ke_file(std::map<std::string, std::string>& paths, const std::string& id,
                   const std::string& path);

}  // namespace olvy_os::workspace
