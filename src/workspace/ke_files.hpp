#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "workspace/watcher.hpp"

// The on-disk copy of the knowledge base: one Markdown file per entry with a
// small front-matter block, in folders mirroring the cloud's.
namespace olvy_os::workspace {

// Entry id -> path text of its file. Never cleared: an id may point to a file
// that is gone. No two ids point to one path (`index_ke_file`). Its lock is
// taken before the write cooldowns' when both are held.
class KePathIndex {
 public:
  std::mutex mutex;
  std::map<std::string, std::string> paths;
};

// Refuses "..", a leading "/" or "\\" and ":" with "Invalid folder name".
std::expected<void, std::string> validate_ke_folder_path(std::string_view folder_path);

// The front-matter block ("---\n---\n" when the JSON does not parse); id, tags
// and creator as YAML double-quoted scalars, so any text reads back whole.
std::string ke_front_matter(const nlohmann::json& fm);
// The "## Linked" block for the string items of `wikilinks`, or nothing.
std::string ke_linked_section(const nlohmann::json& wikilinks);

// The knowledge folder and the host state the entry commands act on.
struct KeDisk {
  std::filesystem::path knowledge;
  KePathIndex& index;
  WatcherState& watcher;
  platform::Clock& clock;

  void cooldown(const std::string& path) const {
    watcher.register_write_cooldown(path, clock.steady_now());
  }
};

// The knowledge folder under the current workspace root.
std::filesystem::path knowledge_folder();

std::expected<std::string, std::string> write_ke(const KeDisk& disk, const std::string& title,
                                                 const std::string& content,
                                                 const std::string& folder_path,
                                                 const std::string& frontmatter_json);
std::expected<int, std::string> sync_all_kes(const KeDisk& disk, const std::string& entries_json);
std::expected<nlohmann::ordered_json, std::string> read_ke(const KeDisk& disk,
                                                           const std::string& abs_path);
nlohmann::ordered_json ke_disk_state(const KeDisk& disk);
std::optional<std::string> ke_id_by_path(const KeDisk& disk, const std::string& abs_path);
bool delete_ke_by_id(const KeDisk& disk, const std::string& id);
std::expected<bool, std::string> delete_ke_file(const KeDisk& disk, const std::string& rel_path);
std::expected<int, std::string> cleanup_ke_duplicates(const KeDisk& disk, const std::string& id,
                                                      const std::string& keep_path);
std::expected<void, std::string> move_ke(const KeDisk& disk, const std::string& from,
                                         const std::string& to);
std::expected<void, std::string> ensure_ke_folder(const KeDisk& disk,
                                                  const std::string& folder_path);
std::expected<void, std::string> delete_ke_folder(const KeDisk& disk,
                                                  const std::string& folder_path);
std::expected<void, std::string> rename_ke_folder(const KeDisk& disk, const std::string& old_path,
                                                  const std::string& new_path);

}  // namespace olvy_os::workspace
