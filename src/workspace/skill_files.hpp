#pragma once

#include <expected>
#include <filesystem>
#include <string>

// The skill packs mirrored as one folder per skill, rebuilt whole on each
// write. Written without write cooldowns, so the watcher reports them.
namespace olvy_os::workspace {

// The skills folder under the current workspace root.
std::filesystem::path skills_folder();

// Rebuilds the folder of the skill in `skill_json`; answers the files written.
std::expected<int, std::string> sync_skill(const std::filesystem::path& skills,
                                           const std::string& skill_json);
// Writes every skill and removes the folders of skills not in the list.
std::expected<int, std::string> sync_all_skills(const std::filesystem::path& skills,
                                                const std::string& skills_json);
std::expected<bool, std::string> delete_skill(const std::filesystem::path& skills,
                                              const std::string& slug);

}  // namespace olvy_os::workspace
