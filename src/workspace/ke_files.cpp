/*
 * Keeps knowledge entries as Markdown files with front matter below one folder, and an index from
 * entry id to file path in step with them. Paths given by callers go through resolve_within before
 * the disk is changed, and the index is used under its mutex. Writes, removals and single-file
 * moves are marked with the cooldown first, so the watcher can tell them from outside edits; a
 * full sync also pauses the watcher. Removal by id reads the owner from the file's front matter,
 * so a stale index record does not cost another entry its file.
 */
#include "workspace/ke_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "files/path_text.hpp"
#include "workspace/access.hpp"
#include "workspace/front_matter.hpp"
#include "workspace/ke_names.hpp"
#include "workspace/root.hpp"

namespace olvy_os::workspace {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view white_space = " \t\n\r\f\v";

// The result is a view into `text` and must not outlive it. Text made up only of `chars` gives an
// empty view.
std::string_view trim(std::string_view text, std::string_view chars = white_space) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return text.substr(first, last - first + 1);
}

// The whole folder path is only "." names (or empty): the knowledge folder itself.
bool names_base_itself(std::string_view folder_path) {
  for (const auto& part : fs::path(folder_path)) {
    // A trailing slash yields an empty last part, so "./" counts as the base just as "." does.
    if (part != "." && !part.empty()) return false;
  }
  return true;
}

std::string write_error(std::string_view prefix, const std::error_code& ec) {
  return std::string(prefix) + ec.message();
}

// Creates or truncates `path` and writes `text`; the error names the failing step.
std::expected<void, std::string> write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected("Failed to create file: " + std::string(std::strerror(errno)));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Buffered bytes are pushed out before the state is tested. Without this, a full disk might show
  // only when the stream closes, where no one looks.
  out.flush();
  if (!out) return std::unexpected("Failed to write file: " + std::string(std::strerror(errno)));
  return {};
}

// Puts a blank line between front matter and content and ends with the linked section, if there
// are links. read_ke cuts that section off again, so links do not pile up in the content when an
// entry is read and written back.
std::string file_text(const nlohmann::json& fm, const std::string& content) {
  std::string text = ke_front_matter(fm);
  text += '\n';
  text += content;
  if (fm.is_object()) {
    if (auto links = fm.find("wikilinks"); links != fm.end()) text += ke_linked_section(*links);
  }
  return text;
}

// A value of another type counts as absent: {"id": 7} gives the fallback. Anything but an object
// does so too, which lets callers pass parsed JSON unchecked.
std::string string_or(const nlohmann::json& object, const char* key, std::string fallback) {
  if (object.is_object()) {
    if (auto it = object.find(key); it != object.end() && it->is_string()) {
      return it->get<std::string>();
    }
  }
  return fallback;
}

// Deletes `path` only when its front matter names entry `id`: another
// entry's file, or one whose id was edited away, stays. Called under the
// index lock.
bool remove_own_file(const KeDisk& disk, const std::string& path, const std::string& id) {
  const FileOwner owner = file_owner(path);
  if (owner.kind != FileOwner::Kind::entry || owner.id != id) return false;
  disk.cooldown(path);
  std::error_code ec;
  // fs::remove returns false without an error when the file is already gone, so true means that
  // this call deleted it.
  return fs::remove(path, ec) && !ec;
}

// The host's own write of an entry file. Marked before the file changes: the
// watcher thread may take the write's events before this thread gets past it,
// and must already know them as the host's. Marked again after, so the echo
// window runs from the write's end.
std::expected<void, std::string> write_own_file(const KeDisk& disk, const fs::path& file,
                                                const std::string& text) {
  const std::string path = files::display_text(file);
  disk.cooldown(path);
  auto written = write_text(file, text);
  if (written) disk.cooldown(path);
  return written;
}

std::expected<std::string, std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  std::ostringstream out;
  out << in.rdbuf();
  // Only `in` is tested. Copying an empty file sets the fail state on `out`, yet it is a good read
  // and gives an empty string.
  if (in.bad()) return std::unexpected(std::string("read error"));
  return out.str();
}

}  // namespace

// Looks at the text alone: ".." is refused anywhere, even in "a..b", and the empty string passes.
// It cannot see links, so callers still need resolve_within.
std::expected<void, std::string> validate_ke_folder_path(std::string_view folder_path) {
  if (folder_path.find("..") != std::string_view::npos || folder_path.starts_with('/') ||
      folder_path.starts_with('\\') || folder_path.find(':') != std::string_view::npos) {
    return std::unexpected(std::string("Invalid folder name"));
  }
  return {};
}

// Writes four keys in a fixed order and leaves out all others. JSON that failed to parse gives an
// empty block, while valid JSON that is not an object gives the four keys with their defaults.
std::string ke_front_matter(const nlohmann::json& fm) {
  if (fm.is_discarded()) return "---\n---\n";
  std::string tags;
  if (fm.is_object()) {
    if (auto it = fm.find("tags"); it != fm.end() && it->is_array()) {
      for (const auto& tag : *it) {
        if (!tag.is_string()) continue;
        // The text so far decides on the comma, not a position count, so skipped values leave no
        // gap: ["a", 3, "b"] becomes two quoted tags with one comma between them.
        if (!tags.empty()) tags += ", ";
        tags += yaml_quoted(tag.get<std::string>());
      }
    }
  }
  bool pinned = false;
  if (fm.is_object()) {
    if (auto it = fm.find("pinned"); it != fm.end() && it->is_boolean()) pinned = it->get<bool>();
  }
  return "---\nid: " + yaml_quoted(string_or(fm, "id", "")) + "\ntags: [" + tags +
         "]\npinned: " + (pinned ? "true" : "false") +
         "\ncreated_by: " + yaml_quoted(string_or(fm, "created_by", "User")) + "\n---\n";
}

std::string ke_linked_section(const nlohmann::json& wikilinks) {
  if (!wikilinks.is_array()) return {};
  std::string lines;
  for (const auto& link : wikilinks) {
    if (!link.is_string()) continue;
    if (!lines.empty()) lines += '\n';
    lines += "- [[" + link.get<std::string>() + "]]";
  }
  if (lines.empty()) return {};
  // read_ke searches for the rule and heading written here, so the two must change together or the
  // links would end up in the content. For ["A", "B"] the lines are "- [[A]]" and "- [[B]]".
  return "\n\n---\n\n## Linked\n\n" + lines + "\n";
}

fs::path knowledge_folder() {
  return get_root_path() / "workspace" / "knowledge";
}

std::expected<std::string, std::string> write_ke(const KeDisk& disk, const std::string& title,
                                                 const std::string& content,
                                                 const std::string& folder_path,
                                                 const std::string& frontmatter_json) {
  // Joining an empty path would only add a trailing separator, so the knowledge folder is then
  // used as it is.
  const fs::path target = folder_path.empty() ? disk.knowledge : disk.knowledge / folder_path;
  auto folder = resolve_within(disk.knowledge, target);
  if (!folder) return std::unexpected(folder.error());
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) return std::unexpected(write_error("Failed to create dir: ", ec));
  // With exceptions turned off, bad JSON gives a discarded value. The entry is still written, with
  // an empty front matter block, no id and thus no index record.
  const auto fm = nlohmann::json::parse(frontmatter_json, nullptr, false);
  const std::string id = string_or(fm, "id", "");
  fs::path file;
  {
    // Choosing the file, dropping the old copy and recording the new path form one step under the
    // lock, so other threads do not meet the index halfway. The new file is written after the lock
    // is released.
    std::lock_guard lock(disk.index.mutex);
    file = choose_ke_file(*folder, title, id, disk.index.paths);
    if (!id.empty()) {
      // A renamed or moved entry leaves no stale copy behind.
      if (auto old = disk.index.paths.find(id);
          old != disk.index.paths.end() && old->second != files::display_text(file)) {
        remove_own_file(disk, old->second, id);
      }
      index_ke_file(disk.index.paths, id, files::display_text(file));
    }
  }
  const std::string file_path = files::display_text(file);
  if (auto written = write_own_file(disk, file, file_text(fm, content)); !written) {
    return std::unexpected(written.error());
  }
  return file_path;
}

// Writes each array element as a file and returns how many were written. One that fails is passed
// over instead of ending the sync, so three entries of which one has an unusable folder give 2.
// Unlike write_ke, this does not call remove_own_file for an entry's earlier path.
std::expected<int, std::string> sync_all_kes(const KeDisk& disk, const std::string& entries_json) {
  nlohmann::json entries;
  try {
    entries = nlohmann::json::parse(entries_json);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string("Invalid JSON: ") + error.what());
  }
  if (!entries.is_array()) return std::unexpected(std::string("Invalid JSON: not an array"));
  std::error_code ignored;
  fs::create_directories(disk.knowledge, ignored);
  // No return may be added between here and set_paused(false), or the watcher would stay paused;
  // failed entries use continue for that reason.
  disk.watcher.set_paused(true);
  std::map<std::string, std::optional<fs::path>> folders;
  int written = 0;
  for (const auto& entry : entries) {
    // An element that is not an object still yields a file, titled "Untitled" and with empty
    // content, because string_or falls back for each field.
    const std::string title = string_or(entry, "title", "Untitled");
    const std::string content = string_or(entry, "content", "");
    const std::string folder_path = string_or(entry, "folder_path", "");
    // Entries share few folders: each is resolved and made once per sync.
    auto known = folders.find(folder_path);
    if (known == folders.end()) {
      const fs::path target = folder_path.empty() ? disk.knowledge : disk.knowledge / folder_path;
      auto resolved = resolve_within(disk.knowledge, target);
      if (resolved) fs::create_directories(*resolved, ignored);
      // A folder that did not resolve is remembered as nullopt, so its later entries are skipped
      // without another try.
      known =
          folders.emplace(folder_path, resolved ? std::optional(*resolved) : std::nullopt).first;
    }
    if (!known->second) continue;

    nlohmann::json fm = nlohmann::json::object();
    fm["id"] = string_or(entry, "id", "");
    // Reading a missing key from a const JSON object is undefined, hence the contains() tests.
    // Tags and wikilinks are copied whatever their type, since ke_front_matter and
    // ke_linked_section pass over what they cannot use.
    fm["tags"] =
        entry.is_object() && entry.contains("tags") ? entry["tags"] : nlohmann::json::array();
    fm["pinned"] = entry.is_object() && entry.contains("pinned") && entry["pinned"].is_boolean()
                       ? entry["pinned"].get<bool>()
                       : false;
    fm["created_by"] = string_or(entry, "created_by", "User");
    if (entry.is_object() && entry.contains("wikilinks")) fm["wikilinks"] = entry["wikilinks"];

    fs::path file;
    {
      const std::string id = fm["id"];
      std::lock_guard lock(disk.index.mutex);
      file = choose_ke_file(*known->second, title, id, disk.index.paths);
      // An entry without an id gets its file but no index record here.
      if (!id.empty()) index_ke_file(disk.index.paths, id, files::display_text(file));
    }
    if (!write_own_file(disk, file, file_text(fm, content))) continue;
    ++written;
  }
  // The pause lasts half a second beyond the last write, so events that arrive late still meet a
  // paused watcher.
  disk.clock.sleep_for(std::chrono::milliseconds(500));
  disk.watcher.set_paused(false);
  return written;
}

// Title and folder come from the path, not from the front matter: "a/b/Note.md" below the
// knowledge folder gives title "Note" and folder "a/b". The remaining fields come from the front
// matter, with defaults where one is absent.
std::expected<nlohmann::ordered_json, std::string> read_ke(const KeDisk& disk,
                                                           const std::string& abs_path) {
  if (auto inside = resolve_within(disk.knowledge, abs_path); !inside) {
    return std::unexpected(inside.error());
  }
  auto text = read_whole(abs_path);
  if (!text) return std::unexpected("Failed to read: " + text.error());
  if (!files::is_valid_utf8(*text)) {
    return std::unexpected(std::string("Failed to read: stream did not contain valid UTF-8"));
  }
  const SplitFile split = split_front_matter(*text);
  std::string_view body = split.body;
  // The search text starts with one newline where ke_linked_section writes two; the trim below
  // takes the other. Everything from the first match on is left out of the content.
  if (auto linked = body.find("\n---\n\n## Linked\n"); linked != std::string_view::npos) {
    body = body.substr(0, linked);
  }
  const std::string content(trim(body));
  const fs::path path(abs_path);
  std::string title = path.has_filename() ? files::display_text(path.stem()) : "Untitled";
  std::string folder_path;
  // A file right in the knowledge folder gives ".", and a path that leads elsewhere starts with
  // ".."; both leave folder_path empty.
  const fs::path relative = path.parent_path().lexically_relative(disk.knowledge);
  if (!relative.empty() && relative != "." && *relative.begin() != "..") {
    folder_path = files::display_text(relative);
  }
  const auto id = extract_fm_field(split.block, "id");
  nlohmann::ordered_json out;
  out["content"] = content;
  // The hash covers the trimmed content alone, so edits to front matter, linked section or outer
  // white space do not change it.
  out["content_hash"] = sha256_hex(content);
  out["created_by"] = extract_fm_field(split.block, "created_by").value_or("User");
  out["folder_path"] = folder_path;
  out["id"] = id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json(nullptr);
  // Only the exact text "true" counts; a missing field compares unequal and gives false.
  out["pinned"] = extract_fm_field(split.block, "pinned") == std::optional<std::string>("true");
  out["tags"] = extract_fm_array(split.block, "tags");
  out["title"] = title;
  return out;
}

namespace {

// `mtime` is in whole seconds and stays 0 when the file cannot be examined. `rel_path` is taken
// from the knowledge folder.
struct DiskRecord {
  std::int64_t mtime = 0;
  std::string path;
  std::string rel_path;
};

// Enters linked folders too; a folder met again (a link loop) is not re-entered.
void walk(const fs::path& knowledge, const fs::path& folder,
          std::set<std::pair<dev_t, ino_t>>& seen, std::map<std::string, DiskRecord>& records) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  // Device and inode name a folder whatever path leads to it, since stat follows links. A folder
  // reachable in two ways is walked once, under the path met first.
  if (!seen.emplace(info.st_dev, info.st_ino).second) return;
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::error_code status_ec;
    if (entry.is_directory(status_ec)) {
      walk(knowledge, entry.path(), seen, records);
      continue;
    }
    if (entry.path().extension() != ".md") continue;
    auto text = read_whole(entry.path());
    if (!text) continue;
    const SplitFile split = split_front_matter(*text);
    if (!split.has_front_matter) continue;
    auto id = extract_fm_field(split.block, "id");
    if (!id) continue;
    DiskRecord record;
    struct stat file_info {};
    if (::stat(entry.path().c_str(), &file_info) == 0) record.mtime = file_info.st_mtime;
    record.path = files::display_text(entry.path());
    record.rel_path = files::display_text(entry.path().lexically_relative(knowledge));
    // Two files with the same id leave one record, that of the file met last, and directory order
    // is unspecified.
    records[*id] = std::move(record);
  }
}

}  // namespace

nlohmann::ordered_json ke_disk_state(const KeDisk& disk) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::map<std::string, DiskRecord> records;
  // The walk reads many files, so it runs before the lock is taken; only entering the found paths
  // needs it. No step here drops ids that the walk did not find.
  walk(disk.knowledge, disk.knowledge, seen, records);
  {
    std::lock_guard lock(disk.index.mutex);
    for (const auto& [id, record] : records) index_ke_file(disk.index.paths, id, record.path);
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [id, record] : records) {
    out[id] = {{"mtime", record.mtime}, {"path", record.path}, {"rel_path", record.rel_path}};
  }
  return out;
}

// A linear search that compares text exactly, so the path must be spelled as in the index; another
// spelling of the same file is not found.
std::optional<std::string> ke_id_by_path(const KeDisk& disk, const std::string& abs_path) {
  std::lock_guard lock(disk.index.mutex);
  for (const auto& [id, path] : disk.index.paths) {
    if (path == abs_path) return id;
  }
  return std::nullopt;
}

bool delete_ke_by_id(const KeDisk& disk, const std::string& id) {
  std::lock_guard lock(disk.index.mutex);
  auto it = disk.index.paths.find(id);
  if (it == disk.index.paths.end()) return false;
  // Copied first, because erasing the record destroys the string it refers to.
  const std::string path = it->second;
  disk.index.paths.erase(it);
  // The index record is gone even if the file stays. False can therefore mean an unknown id, a
  // file that names another entry, or a failed removal.
  return remove_own_file(disk, path, id);
}

// False means there was nothing to delete; an error means the path was refused or the removal
// failed. The index is not changed here.
std::expected<bool, std::string> delete_ke_file(const KeDisk& disk, const std::string& rel_path) {
  if (rel_path.empty()) return false;
  auto path = resolve_within(disk.knowledge, disk.knowledge / rel_path);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as present.
  if (!fs::exists(fs::symlink_status(*path, ec))) return false;
  // fs::remove would also delete an empty folder, so folders are turned away first.
  if (fs::is_directory(fs::symlink_status(*path, ec))) {
    return std::unexpected(std::string("Failed to delete: Is a directory"));
  }
  disk.cooldown(files::display_text(*path));
  fs::remove(*path, ec);
  if (ec) return std::unexpected(write_error("Failed to delete: ", ec));
  return true;
}

// The result is 0 or 1, because the index holds one path per id and only that copy is looked at.
// `keep_path` is recorded in either case.
std::expected<int, std::string> cleanup_ke_duplicates(const KeDisk& disk, const std::string& id,
                                                      const std::string& keep_path) {
  if (auto inside = resolve_within(disk.knowledge, keep_path); !inside) {
    return std::unexpected(inside.error());
  }
  std::lock_guard lock(disk.index.mutex);
  int deleted = 0;
  if (auto it = disk.index.paths.find(id);
      it != disk.index.paths.end() && it->second != keep_path) {
    if (remove_own_file(disk, it->second, id)) deleted = 1;
  }
  index_ke_file(disk.index.paths, id, keep_path);
  return deleted;
}

std::expected<void, std::string> move_ke(const KeDisk& disk, const std::string& from,
                                         const std::string& to) {
  auto source = resolve_within(disk.knowledge, disk.knowledge / from);
  if (!source) return std::unexpected(source.error());
  auto target = resolve_within(disk.knowledge, disk.knowledge / to);
  if (!target) return std::unexpected(target.error());
  // Read while the file is still at its old place; the id is needed for the index update after the
  // rename.
  const FileOwner moved = file_owner(*source);
  std::error_code ec;
  // A target that is the source itself passes, for example when only letter case changes on a disk
  // that ignores case.
  if (fs::exists(fs::symlink_status(*target, ec)) && !fs::equivalent(*source, *target, ec)) {
    // Only a stale copy of the same entry may be replaced.
    const FileOwner there = file_owner(*target);
    if (moved.kind != FileOwner::Kind::entry || there.kind != FileOwner::Kind::entry ||
        there.id != moved.id) {
      return std::unexpected(std::string(
          "Failed to move: another file is already at the destination; rename or remove it "
          "first."));
    }
  }
  fs::create_directories(target->parent_path(), ec);
  const std::string target_path = files::display_text(*target);
  // Held across the rename and the index update, so delete_ke_by_id cannot act on the old path in
  // between.
  std::lock_guard lock(disk.index.mutex);
  // A rename can show up as a removal at one path and an arrival at the other, so both are marked.
  disk.cooldown(files::display_text(*source));
  disk.cooldown(target_path);
  fs::rename(*source, *target, ec);
  if (ec) return std::unexpected(write_error("Failed to move: ", ec));
  // The destination now names the moved entry alone, so the watcher reports
  // its removal for that entry and no other.
  if (moved.kind == FileOwner::Kind::entry) {
    index_ke_file(disk.index.paths, moved.id, target_path);
  } else {
    // The file now at the target carries no usable id, so a record still pointing there would name
    // the wrong file.
    std::erase_if(disk.index.paths, [&](const auto& entry) { return entry.second == target_path; });
  }
  return {};
}

std::expected<void, std::string> ensure_ke_folder(const KeDisk& disk,
                                                  const std::string& folder_path) {
  auto folder = resolve_within(disk.knowledge, disk.knowledge / folder_path);
  if (!folder) return std::unexpected(folder.error());
  std::error_code ec;
  // An existing folder is no error: create_directories then returns false and leaves `ec` clear.
  fs::create_directories(*folder, ec);
  if (ec) return std::unexpected(write_error("Failed to create folder: ", ec));
  return {};
}

std::expected<void, std::string> delete_ke_folder(const KeDisk& disk,
                                                  const std::string& folder_path) {
  if (auto valid = validate_ke_folder_path(folder_path); !valid) return valid;
  // An empty or "." path would mean the whole knowledge folder; it is answered as success with
  // nothing removed.
  if (names_base_itself(folder_path)) return {};
  // The name check alone lets a link inside the knowledge folder lead the
  // removal outside it.
  auto folder = resolve_within(disk.knowledge, disk.knowledge / folder_path);
  if (!folder) return std::unexpected(folder.error());
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(*folder, ec))) return {};
  // Catches names that reach the knowledge folder only once resolved, such as a link inside it
  // that points back to it.
  if (*folder == fs::weakly_canonical(disk.knowledge, ec)) return {};
  // The watcher would report these files as removed, and the entries the cloud
  // only moved would then be deleted there.
  for (fs::recursive_directory_iterator
           it(*folder, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".md") disk.cooldown(files::display_text(it->path()));
  }
  // An error during the marking walk does not stop the removal; from here `ec` speaks for
  // remove_all alone.
  ec.clear();
  fs::remove_all(*folder, ec);
  if (ec) return std::unexpected(write_error("Failed to delete folder: ", ec));
  return {};
}

std::expected<void, std::string> rename_ke_folder(const KeDisk& disk, const std::string& old_path,
                                                  const std::string& new_path) {
  if (auto valid = validate_ke_folder_path(old_path); !valid) return valid;
  if (auto valid = validate_ke_folder_path(new_path); !valid) return valid;
  auto source = resolve_within(disk.knowledge, disk.knowledge / old_path);
  if (!source) return std::unexpected(source.error());
  auto target = resolve_within(disk.knowledge, disk.knowledge / new_path);
  if (!target) return std::unexpected(target.error());
  std::error_code ec;
  // A missing source is no error: the target folder is created instead, so it exists afterwards
  // either way.
  if (!fs::exists(fs::symlink_status(*source, ec))) {
    fs::create_directories(*target, ec);
    if (ec) return std::unexpected(write_error("Failed to create folder: ", ec));
    return {};
  }
  // On POSIX an empty folder at the target is replaced and a non-empty one makes the rename fail,
  // so two folders are not merged.
  fs::rename(*source, *target, ec);
  if (ec) return std::unexpected(write_error("Failed to rename folder: ", ec));
  return {};
}

}  // namespace olvy_os::workspace
