#include "files/settings_file.hpp"

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::files {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().native());
  }
  std::ranges::sort(names);
  return names;
}

TEST(SettingsFileLoad, TellsAMissingFileFromOneThatCannotBeReadOrParsed) {
  TempDir dir;
  std::filesystem::create_directory(dir / "a-folder.json");
  write_file(dir / "broken.json", "{\"granted_folders\": [");
  write_file(dir / "plain-file", "x");
  struct Case {
    const char* label;
    std::filesystem::path path;
    LoadError kind;
  };
  const Case cases[] = {
      {"no such file", dir / "absent.json", LoadError::missing},
      {"a parent is a plain file", dir / "plain-file" / "x.json", LoadError::missing},
      {"a folder where the file should be", dir / "a-folder.json", LoadError::unreadable},
      {"truncated JSON", dir / "broken.json", LoadError::malformed},
  };
  for (const auto& c : cases) {
    auto loaded = SettingsFile(c.path).read_json();
    ASSERT_FALSE(loaded.has_value()) << c.label;
    EXPECT_EQ(loaded.error().kind, c.kind) << c.label;
    EXPECT_NE(loaded.error().sentence.find(c.path.filename().native()), std::string::npos)
        << c.label;
    EXPECT_EQ(loaded.error().sentence.find(dir.path().native()), std::string::npos)
        << c.label << ": the sentence must not reveal the folder";
  }
}

TEST(SettingsFileWrite, CreatesPrivateFoldersAndAPrivateFileAndLeavesNoTemporaryBehind) {
  TempDir dir;
  const auto path = dir / "store" / "inner" / "settings.json";
  ASSERT_TRUE(SettingsFile(path).write_text("{\"a\": 1}"));
  EXPECT_EQ(read_file(path), "{\"a\": 1}");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(dir / "store"), 0700u);
  EXPECT_EQ(mode_of(dir / "store" / "inner"), 0700u);
  // The lock file stays beside it; no temporary file does.
  EXPECT_EQ(names_in(dir / "store" / "inner"),
            (std::vector<std::string>{".settings.json.lock", "settings.json"}));
  EXPECT_EQ(mode_of(dir / "store" / "inner" / ".settings.json.lock"), 0600u);
}

TEST(SettingsFileWrite, ReplacesTheWholeFileAndTightensItsMode) {
  TempDir dir;
  const auto path = dir / "settings.json";
  write_file(path, "a much longer old content that must not leave a tail behind");
  std::filesystem::permissions(path, std::filesystem::perms::all);
  ASSERT_TRUE(SettingsFile(path).write_text("new"));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(mode_of(path), 0600u);
}

TEST(SettingsFileWrite, AUsersFileKeepsItsModeAndANewOneIsPrivate) {
  TempDir dir;
  const auto path = dir / "user.json";
  struct Case {
    std::optional<mode_t> before;  // nothing: no file yet
    mode_t after;
  };
  const Case cases[] = {{0644, 0644}, {0640, 0640}, {0600, 0600}, {std::nullopt, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    std::filesystem::remove(path);
    if (c.before) {
      write_file(path, "old");
      std::filesystem::permissions(path, std::filesystem::perms(*c.before));
    }
    ASSERT_TRUE(SettingsFile(path).keeping_permissions().update_text(
        [](const Loaded<std::string>&) -> SettingsFile::Outcome { return std::string("new"); }));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(mode_of(path), c.after);
  }
}

TEST(SettingsFileWrite, AFailedWriteKeepsTheOldContentAndAnswersASentence) {
  TempDir dir;
  // A non-empty folder cannot be replaced by a rename.
  const auto path = dir / "settings.json";
  std::filesystem::create_directories(path / "child");
  auto written = SettingsFile(path).write_text("new");
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("settings.json could not be written"), std::string::npos)
      << written.error();
  EXPECT_TRUE(std::filesystem::is_directory(path / "child"));
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".settings.json.lock", "settings.json"}));
}

TEST(SettingsFileUpdate, WritesOnlyWhatTheChangeAsksFor) {
  TempDir dir;
  const auto path = dir / "settings.json";
  write_file(path, "[1]");
  SettingsFile file(path);

  auto kept = file.update_json(
      [](const Loaded<nlohmann::json>&) -> SettingsFile::Outcome { return std::nullopt; });
  ASSERT_TRUE(kept);
  EXPECT_EQ(read_file(path), "[1]");

  auto refused = file.update_json([](const Loaded<nlohmann::json>&) -> SettingsFile::Outcome {
    return std::unexpected("No, thanks.");
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No, thanks.");
  EXPECT_EQ(read_file(path), "[1]");

  auto changed =
      file.update_json([](const Loaded<nlohmann::json>& current) -> SettingsFile::Outcome {
        nlohmann::json next = *current;
        next.push_back(2);
        return next.dump();
      });
  ASSERT_TRUE(changed);
  EXPECT_EQ(read_file(path), "[1,2]");
}

TEST(SettingsFileUpdate, ConcurrentChangesOfOneFileAllSurvive) {
  TempDir dir;
  const auto path = dir / "counter.json";
  constexpr int threads = 8;
  constexpr int rounds = 25;
  std::latch start(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < rounds; ++i) {
        // Each thread builds its own SettingsFile: the lock belongs to the path.
        (void)SettingsFile(path).update_json(
            [](const Loaded<nlohmann::json>& current) -> SettingsFile::Outcome {
              const int count = current ? current->get<int>() : 0;
              return std::to_string(count + 1);
            });
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(read_file(path), std::to_string(threads * rounds));
}

TEST(SettingsFileUpdate, TakingTheLockRemovesTemporaryFilesAWriterKilledMidWriteLeft) {
  TempDir dir;
  const auto path = dir / "settings.json";
  write_file(path, "1");
  // Two left by writers of this file, and look-alikes that are not its own.
  for (const char* name :
       {".settings.json.tmp-a1B2c3", ".settings.json.tmp-ZZZZZZ", ".settings.json.tmp-abc",
        ".other.json.tmp-a1B2c3", "settings.json.tmp-a1B2c3"}) {
    write_file(dir / name, "half");
  }
  ASSERT_TRUE(
      SettingsFile(path).update_text([](const Loaded<std::string>&) -> SettingsFile::Outcome {
        return std::nullopt;  // the lock alone clears them, even with nothing to write
      }));
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{".other.json.tmp-a1B2c3", ".settings.json.lock",
                                      ".settings.json.tmp-abc", "settings.json",
                                      "settings.json.tmp-a1B2c3"}));
  EXPECT_EQ(read_file(path), "1");
}

}  // namespace
}  // namespace olvy_os::files
