/*
 * Mirrors skills given as JSON into one folder per slug, holding a README, the documents and a
 * tools page. sync_skill and sync_all_skills parse the text and hand each skill to write_skill,
 * which deletes the skill's folder and builds it anew; sync_all_skills then sweeps out folders
 * whose slug was not listed. Slugs become paths through resolve_within, after names_base_itself
 * has turned away those that mean the skills folder itself. The counts returned are of successful
 * file writes.
 */
#include "workspace/skill_files.hpp"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "files/path_text.hpp"
#include "workspace/access.hpp"
#include "workspace/ke_names.hpp"
#include "workspace/root.hpp"

namespace olvy_os::workspace {

namespace fs = std::filesystem;

namespace {

// The fallback stands in for a missing key, a value that is not a string, or an `object` that is
// no object. An empty string is returned as it is, so a slug of "" does not become "unknown".
std::string string_or(const nlohmann::json& object, const char* key, const std::string& fallback) {
  if (object.is_object()) {
    if (auto it = object.find(key); it != object.end() && it->is_string()) {
      return it->get<std::string>();
    }
  }
  return fallback;
}

// The slug names the skills folder itself: empty, or only "." names.
bool names_base_itself(const std::string& slug) {
  // Both callers go on to delete the folder a slug names, so ".", "./" or "" would wipe out all
  // skills without this test.
  for (const auto& part : fs::path(slug)) {
    if (part != "." && !part.empty()) return false;
  }
  return true;
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushed before the stream is tested, because a write error can surface that late; left to the
  // destructor, it would go unnoticed.
  out.flush();
  return static_cast<bool>(out);
}

// Removes a link itself, never what it points to.
void remove_entry(const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::remove(path, ec);
  } else {
    fs::remove_all(path, ec);
  }
}

std::expected<nlohmann::json, std::string> parse(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string("Invalid JSON: ") + error.what());
  }
}

std::expected<int, std::string> write_skill(const fs::path& skills, const nlohmann::json& skill) {
  const std::string slug = string_or(skill, "slug", "unknown");
  if (names_base_itself(slug)) return 0;
  std::error_code ec;
  fs::create_directories(skills, ec);
  auto folder = resolve_within(skills, skills / slug);
  if (!folder) return std::unexpected(folder.error());
  // Starting from an empty folder keeps documents that were dropped from the skill from staying on
  // disk.
  remove_entry(*folder);
  ec.clear();
  fs::create_directories(*folder, ec);
  if (ec) return std::unexpected("Failed to create skill dir: " + ec.message());

  const std::string name = string_or(skill, "name", slug);
  int written = 0;
  // A failed write is left out of the count but does not stop the rest. With all writes
  // succeeding, two documents and a tools list give 1 + 2 + 1 = 4.
  if (write_text(*folder / "README.md", "# " + name + "\n\n" + string_or(skill, "description", "") +
                                            "\n\n---\n\n## Instructions\n\n" +
                                            string_or(skill, "instructions", "") + "\n")) {
    ++written;
  }
  if (auto documents = skill.find("documents");
      skill.is_object() && documents != skill.end() && documents->is_array()) {
    for (const auto& document : *documents) {
      if (!document.is_object()) continue;
      // contains comes first because [] on a const object requires the key to exist, and
      // is_boolean because get<bool> throws on other types.
      const bool endpoint = document.contains("is_endpoint_doc") &&
                            document["is_endpoint_doc"].is_boolean() &&
                            document["is_endpoint_doc"].get<bool>();
      // Separators in a title become dashes, so "../x" is written as "..-x.md" inside the folder.
      const std::string file_name =
          endpoint ? "_endpoints.md" : sanitize_filename(string_or(document, "title", "Untitled"));
      if (write_text(*folder / file_name, string_or(document, "content", ""))) ++written;
    }
  }
  // An empty list writes no tools page.
  if (auto tools = skill.find("tools");
      skill.is_object() && tools != skill.end() && tools->is_array() && !tools->empty()) {
    std::string text = "# HTTP Tools — " + name + "\n\n";
    for (const auto& tool : *tools) {
      text += "## " + string_or(tool, "name", "unnamed") + "\n" +
              string_or(tool, "description", "") + "\n\n- **Method:** " +
              string_or(tool, "http_method", "GET") + "\n- **URL:** " +
              string_or(tool, "url_template", "") + "\n\n---\n\n";
    }
    if (write_text(*folder / "_tools.md", text)) ++written;
  }
  return written;
}

}  // namespace

fs::path skills_folder() {
  return get_root_path() / "workspace" / "skills";
}

std::expected<int, std::string> sync_skill(const fs::path& skills, const std::string& skill_json) {
  auto skill = parse(skill_json);
  if (!skill) return std::unexpected(skill.error());
  return write_skill(skills, *skill);
}

std::expected<int, std::string> sync_all_skills(const fs::path& skills,
                                                const std::string& skills_json) {
  auto list = parse(skills_json);
  if (!list) return std::unexpected(list.error());
  // Refused before the disk is touched. An empty array is valid and makes the sweep below remove
  // the skill folders.
  if (!list->is_array()) return std::unexpected(std::string("Invalid JSON: not an array"));
  std::error_code ec;
  fs::create_directories(skills, ec);
  std::set<std::string> keep;
  int total = 0;
  for (const auto& skill : *list) {
    // Recorded before the write and whatever its result, so the sweep does not remove the folder
    // of a listed skill that failed. That skill's error is dropped and the others still sync.
    keep.insert(string_or(skill, "slug", "unknown"));
    if (auto written = write_skill(skills, skill)) total += *written;
  }
  for (fs::directory_iterator it(skills, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    // Plain files in the skills folder are left alone. A link to a folder passes this test, and
    // remove_entry then deletes just the link.
    if (!it->is_directory(status_ec)) continue;
    const std::string name = it->path().filename().native();
    // Parsed JSON strings are valid UTF-8, so a name that is not cannot match a slug and is left
    // in place.
    if (!files::is_valid_utf8(name) || keep.contains(name)) continue;
    remove_entry(it->path());
  }
  return total;
}

std::expected<bool, std::string> delete_skill(const fs::path& skills, const std::string& slug) {
  if (names_base_itself(slug)) return false;
  auto folder = resolve_within(skills, skills / slug);
  if (!folder) return std::unexpected(folder.error());
  std::error_code ec;
  // symlink_status does not follow links, so a dangling one still counts as present. False means
  // there was nothing to delete; a failed removal is an error.
  if (!fs::exists(fs::symlink_status(*folder, ec))) return false;
  fs::remove_all(*folder, ec);
  if (ec) return std::unexpected("Failed to delete: " + ec.message());
  return true;
}

}  // namespace olvy_os::workspace
