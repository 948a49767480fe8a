/*
 * Tests opening files, and making folders, below a folder that is already open, without following
 * links or leaving it. The fixture builds a small tree with links inside and outside its base, and
 * each fixture test runs once per opener. Refusals are told apart by errno: ELOOP for a link,
 * EXDEV for a path that leads out. The remaining tests cover folder creation and opening absolute
 * paths.
 */
#include "posix/beneath.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

// Both ways of opening beneath a folder (openat2, and the walk kept for
// kernels without it) give the same answers: inside is opened, a link or ".."
// anywhere is refused.
namespace olvy_os::posix {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::TempDir;

// Creates the missing parent folders first, so a test can name a deep path in one call.
void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  olvy_os::testing::write_file(path, text);
}

using Opener = std::expected<UniqueFd, int> (*)(int, const fs::path&, int, mode_t);

// Reads from offset 0 without moving the file position, and at most 64 bytes, which is enough for
// these short texts. A failed read gives an empty string, which then fails the comparison.
std::string read_all(int fd) {
  std::string text(64, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

class Beneath : public ::testing::TestWithParam<Opener> {
 protected:
  // The same name, b.txt, exists inside and outside with different text, so the content read shows
  // which file was reached.
  void SetUp() override {
    write_file(dir / "base" / "a" / "b.txt", "inside");
    write_file(dir / "out" / "b.txt", "outside");
    fs::create_directory_symlink(dir / "out", dir / "base" / "abs-link");
    // The target "a" is resolved from the link's own folder, so this link never leaves base. It is
    // refused all the same.
    fs::create_directory_symlink("a", dir / "base" / "rel-link");
    fs::create_symlink(dir / "out" / "b.txt", dir / "base" / "a" / "file-link");
    // O_PATH gives a descriptor that cannot read the folder but can serve as the starting point
    // for opening beneath it.
    base = UniqueFd(::open((dir / "base").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(base.valid());
  }

  TempDir dir;
  UniqueFd base;
};

TEST_P(Beneath, OpensWhatLiesInsideAndRefusesEveryLinkAndEveryWayOut) {
  struct Case {
    const char* label;
    const char* relative;
    int flags;
    int error;  // 0: opens, reading "inside" for a file
  };
  // In the climbing case, a/.. returns to base and the second .. would step above it, hence EXDEV.
  // With O_PATH a final link could otherwise be opened as the link itself, so that case is listed
  // separately.
  const Case cases[] = {
      {"a file two levels down", "a/b.txt", O_RDONLY, 0},
      {"with a redundant dot", "./a/./b.txt", O_RDONLY, 0},
      {"the folder itself", "", O_RDONLY | O_DIRECTORY, 0},
      {"a link to an outside folder", "abs-link/b.txt", O_RDONLY, ELOOP},
      {"a link that stays inside", "rel-link/b.txt", O_RDONLY, ELOOP},
      {"a final link to a file", "a/file-link", O_RDONLY, ELOOP},
      {"a final link opened as a path", "a/file-link", O_PATH, ELOOP},
      {"a final link opened as a folder", "abs-link", O_PATH | O_DIRECTORY, ELOOP},
      {"climbing out", "a/../../out/b.txt", O_RDONLY, EXDEV},
      {"an absolute path", "/etc/passwd", O_RDONLY, EXDEV},
      {"missing", "a/none.txt", O_RDONLY, ENOENT},
  };
  for (const Case& c : cases) {
    auto opened = GetParam()(base.get(), c.relative, c.flags, 0);
    if (c.error == 0) {
      ASSERT_TRUE(opened.has_value()) << c.label << ": " << error_text(opened.error());
      // A folder has no text to read, so opening it is the whole check.
      if ((c.flags & O_DIRECTORY) == 0) {
        EXPECT_EQ(read_all(opened->get()), "inside") << c.label;
      }
    } else {
      ASSERT_FALSE(opened.has_value()) << c.label;
      EXPECT_EQ(opened.error(), c.error) << c.label << ": " << error_text(opened.error());
    }
  }
}

TEST_P(Beneath, CreatesAFileOnlyWhereNoLinkLeads) {
  auto made = GetParam()(base.get(), "a/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_TRUE(made.has_value()) << error_text(made.error());
  struct stat info {};
  ASSERT_EQ(::fstat(made->get(), &info), 0);
  // The mask removes the file type bits and leaves the permissions, which must be the mode passed
  // in.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto through = GetParam()(base.get(), "abs-link/new.txt", O_WRONLY | O_CREAT, 0600);
  EXPECT_FALSE(through.has_value());
  // The refusal must also leave nothing behind in the folder the link points to.
  EXPECT_FALSE(fs::exists(dir / "out" / "new.txt"));
}

// The names go by position: index 0 is open_beneath, shown as openat2, and the other is the walk.
// Reordering the values would swap the labels.
INSTANTIATE_TEST_SUITE_P(BothWays, Beneath, ::testing::Values(&open_beneath, &open_beneath_by_walk),
                         [](const auto& info) { return info.index == 0 ? "openat2" : "walk"; });

TEST(MakeFoldersBeneath, MakesTheMissingFoldersAndStopsAtALink) {
  TempDir dir;
  fs::create_directories(dir / "base" / "have");
  fs::create_directories(dir / "out");
  fs::create_directory_symlink(dir / "out", dir / "base" / "link");
  UniqueFd base(::open((dir / "base").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(base.valid());

  // Only x and y are missing here; the existing "have" is passed through.
  auto made = make_folders_beneath(base.get(), "have/x/y");
  ASSERT_TRUE(made.has_value()) << error_text(made.error());
  EXPECT_TRUE(fs::is_directory(dir / "base" / "have" / "x" / "y"));
  EXPECT_TRUE(make_folders_beneath(base.get(), "have/x/y").has_value()) << "existing is fine";

  // The second path goes from have to base and then above it, so it would create escape next to
  // base; the checks after the loop look there and behind the link.
  const std::pair<const char*, int> refused[] = {
      {"link/z", ELOOP}, {"have/../../escape", EXDEV}, {"/tmp/abs", EXDEV}};
  for (const auto& [relative, error] : refused) {
    auto answer = make_folders_beneath(base.get(), relative);
    ASSERT_FALSE(answer.has_value()) << relative;
    EXPECT_EQ(answer.error(), error) << relative;
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "z"));
  EXPECT_FALSE(fs::exists(dir / "escape"));
}

TEST(OpenWithoutLinks, RefusesALinkAnywhereInAnAbsolutePath) {
  TempDir dir;
  // The temporary folder's own path may contain a link, which would be refused, so it is resolved
  // first.
  const fs::path real = fs::canonical(dir.path());
  write_file(real / "folder" / "f.txt", "inside");
  fs::create_directory_symlink(real / "folder", real / "link");
  auto plain = open_without_links(real / "folder" / "f.txt", O_RDONLY);
  ASSERT_TRUE(plain.has_value()) << error_text(plain.error());
  EXPECT_EQ(read_all(plain->get()), "inside");
  auto linked = open_without_links(real / "link" / "f.txt", O_RDONLY);
  ASSERT_FALSE(linked.has_value());
  EXPECT_EQ(linked.error(), ELOOP);
  // A relative path is an invalid argument here, not a missing file.
  EXPECT_EQ(open_without_links("relative/f.txt", O_RDONLY).error(), EINVAL);
}

}  // namespace
}  // namespace olvy_os::posix
