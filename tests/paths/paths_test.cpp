/*
 * Checks that make_private_dir and make_private_tree leave folders and files open to their owner
 * alone. The tests set up entries with wider modes, call the function inside without_umask, and
 * read the results back with mode_of.
 */
#include "paths/paths.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::paths {
namespace {

using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  // lstat reports on a link itself, not its target. If it fails, the expectation names the path
  // and the zeroed struct gives mode 0.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs `body` with the umask cleared, so only explicit modes count.
template <typename Body>
void without_umask(Body body) {
  const mode_t old_mask = ::umask(0);
  body();
  ::umask(old_mask);
}

TEST(PrivateFolders, CreatesAndNarrowsTheFolderWhateverTheUmask) {
  TempDir dir;
  std::filesystem::create_directories(dir / "open");
  ::chmod((dir / "open").c_str(), 0755);
  without_umask([&] {
    // One folder is missing along with its parents, the other exists with mode 0755; both must end
    // at exactly 0700.
    for (const auto& folder : {dir / "a" / "b" / "new", dir / "open"}) {
      ASSERT_TRUE(make_private_dir(folder).has_value()) << folder;
      EXPECT_EQ(mode_of(folder), 0700u) << folder;
    }
  });
  write_file(dir / "file", "x");
  // A plain file in the folder's place is an error, not something to replace.
  EXPECT_FALSE(make_private_dir(dir / "file").has_value());
}

TEST(PrivateFolders, NarrowsEverythingInATreeButWhatLinksPointTo) {
  TempDir dir;
  const auto tree = dir / "data";
  std::filesystem::create_directories(tree / "localstorage" / "deep");
  write_file(tree / "localstorage" / "origin.sqlite3", "token");
  write_file(tree / "localstorage" / "deep" / "run.sh", "#!/bin/sh\n");
  write_file(dir / "outside", "not ours to change");
  // The link sits inside the tree while its target lies outside, so following it would change the
  // target's 0644.
  std::filesystem::create_symlink(dir / "outside", tree / "link");
  for (const auto& folder : {tree, tree / "localstorage", tree / "localstorage" / "deep"}) {
    ::chmod(folder.c_str(), 0755);
  }
  ::chmod((tree / "localstorage" / "origin.sqlite3").c_str(), 0644);
  ::chmod((tree / "localstorage" / "deep" / "run.sh").c_str(), 0755);
  ::chmod((dir / "outside").c_str(), 0644);

  without_umask([&] { ASSERT_TRUE(make_private_tree(tree).has_value()); });
  struct Row {
    std::filesystem::path path;
    mode_t mode;
  };
  // Group and others lose all access while the owner's bits stay: 0644 becomes 0600, and 0755 on
  // run.sh becomes 0700, so it can still be executed.
  for (const auto& [path, mode] :
       {Row{tree, 0700}, Row{tree / "localstorage", 0700},
        Row{tree / "localstorage" / "deep", 0700},
        Row{tree / "localstorage" / "origin.sqlite3", 0600},
        Row{tree / "localstorage" / "deep" / "run.sh", 0700}, Row{dir / "outside", 0644}}) {
    EXPECT_EQ(mode_of(path), mode) << path;
  }
}

}  // namespace
}  // namespace olvy_os::paths
