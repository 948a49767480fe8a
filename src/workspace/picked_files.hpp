#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

// Files the user chose in the app's own open chooser. Choosing a file is
// consent to read exactly that file, wherever it lies, for the rest of the
// run: the reads allow these files besides the workspace and the granted
// folders. Only the files are kept, never their folders, and in memory only.
namespace olvy_os::workspace {

class PickedFiles {
 public:
  // Keeps each path's canonical form as it resolves now (links followed, as
  // the reads resolve theirs); a path that does not resolve is skipped. Any thread.
  void keep(const std::vector<std::filesystem::path>& chosen);

  // True when `path` resolves to a kept file and its text is not one the
  // access test denies (credential stores stay closed even when picked). Any thread.
  bool allows(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
};

}  // namespace olvy_os::workspace
