#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "support/temp_dir.hpp"
#include "workspace/ke_files.hpp"

namespace olvy_os::workspace::testing {

// Writes `text` to `path`, making its folders first.
inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  olvy_os::testing::write_file(path, text);
}

// A knowledge folder in a temporary folder (canonical, so path texts compare
// equal) with its own index, cooldowns and manual clock.
struct KeRig {
  KeRig() { std::filesystem::create_directories(knowledge); }

  // Every file under the knowledge folder, relative and sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(knowledge)) {
      if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(knowledge));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  bool cooled(const std::filesystem::path& path) {
    return watcher.is_echo(path.native(), clock.steady_now());
  }

  olvy_os::testing::TempDir dir;
  std::filesystem::path base = std::filesystem::canonical(dir.path());
  std::filesystem::path knowledge = base / "knowledge";
  std::filesystem::path outside = base / "outside";
  KePathIndex index;
  WatcherState watcher;
  platform::ManualClock clock;
  KeDisk disk{.knowledge = knowledge, .index = index, .watcher = watcher, .clock = clock};
};

}  // namespace olvy_os::workspace::testing
