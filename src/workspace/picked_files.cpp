/*
 * Remembers the files a user picked and tells whether a path leads to one, with both sides reduced
 * to canonical form so that a link and its target match.
 */
#include "workspace/picked_files.hpp"

#include "files/path_text.hpp"
#include "workspace/access.hpp"

namespace olvy_os::workspace {

void PickedFiles::keep(const std::vector<std::filesystem::path>& chosen) {
  std::vector<std::filesystem::path> resolved;
  for (const auto& path : chosen) {
    if (holds_nul(path.native())) continue;
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    if (!ec) resolved.push_back(std::move(canonical));
  }
  // Taken after the paths are resolved, so disk access does not hold up other threads.
  std::lock_guard lock(mutex_);
  files_.insert(resolved.begin(), resolved.end());
}

bool PickedFiles::allows(const std::filesystem::path& path) const {
  if (holds_nul(path.native())) return false;
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(path, ec);
  // The denial looks at the resolved path, so a link cannot hide a denied target behind another
  // name.
  if (ec || is_denied_path_text(files::display_text(canonical))) return false;
  std::lock_guard lock(mutex_);
  return files_.contains(canonical);
}

}  // namespace olvy_os::workspace
