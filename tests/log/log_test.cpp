/*
 * Exercises logging from a single formatted record up to the process-wide logger. Formatting is
 * compared with fixed text, which needs a clock that stands still. LogFile is driven around its
 * 5,000,000-byte limit by seeding a file in a temporary folder, opening it, appending, and reading
 * the result back from disk. The Logger tests move an opened LogFile into a Logger next to a
 * second descriptor that plays the console, then compare what reached each. The last group calls
 * init, which changes state shared by the whole process, so the folder one test sets stays in
 * force until the next init.
 */
#include "log/log.hpp"

#include <algorithm>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::log {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;
using namespace std::chrono;

// 2025-01-31 08:05:09 UTC.
constexpr sys_seconds fixed_time = sys_days{2025y / January / 31} + 8h + 5min + 9s;

Logger::Now fixed_clock() {
  // Every record gets the same instant, so whole lines can be compared as text, timestamp
  // included.
  return [] { return fixed_time; };
}

// Builds a record of exactly n bytes, newline included: 20 gives 19 letters and the newline. n
// must be at least 1, because n - 1 wraps around for 0 and the string constructor would throw.
std::string record_of_length(std::size_t n) {
  std::string record(n - 1, 'r');
  record.push_back('\n');
  return record;
}

TEST(LogFormat, WritesUtcDateTargetAndLevelBeforeTheMessage) {
  EXPECT_EQ(format_record(fixed_time, "app", Level::info, "Olvy OS v0.1.0 starting"),
            "[2025-01-31][08:05:09][app][INFO] Olvy OS v0.1.0 starting\n");
}

TEST(LogFormat, NamesEveryLevelInCapitals) {
  struct Case {
    Level level;
    const char* name;
  };
  for (auto [level, name] : {Case{Level::error, "ERROR"}, Case{Level::warn, "WARN"},
                             Case{Level::info, "INFO"}, Case{Level::debug, "DEBUG"}}) {
    EXPECT_EQ(level_name(level), name);
  }
}

TEST(LogFormat, PadsSingleDigitFieldsAndUsesTheTwentyFourHourClock) {
  auto when = sys_days{2026y / March / 4} + 23h + 1min + 2s;
  // Month 3, day 4, minute 1 and second 2 each need a leading zero, and 23h must stay 23 instead
  // of becoming 11.
  EXPECT_EQ(format_record(when, "olvy_os::claude_bridge", Level::warn, "x"),
            "[2026-03-04][23:01:02][olvy_os::claude_bridge][WARN] x\n");
}

TEST(LogFile, AppendsToAnExistingFileBelowTheLimit) {
  TempDir dir;
  write_file(dir / "olvy-os.log", "old line\n");
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value()) << file.error();
  ASSERT_TRUE(file->append("new line\n"));
  EXPECT_EQ(read_file(dir / "olvy-os.log"), "old line\nnew line\n");
  // The size includes what was in the file when it was opened: 9 bytes of old line plus 9 of new
  // line.
  EXPECT_EQ(file->size(), 18u);
}

TEST(LogFile, StartsOverWhenARecordWouldPassTheLimit) {
  TempDir dir;
  // This leaves 10 bytes of room, so a 20-byte record would end at 5,000,010. The old content is
  // given up and the file then holds that record alone.
  write_file(dir / "olvy-os.log", std::string(4'999'990, 'x'));
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  auto record = record_of_length(20);
  ASSERT_TRUE(file->append(record));
  EXPECT_EQ(read_file(dir / "olvy-os.log"), record);
}

TEST(LogFile, KeepsARecordThatEndsExactlyAtTheLimit) {
  TempDir dir;
  // 4,999,980 + 20 is exactly 5,000,000, which still counts as fitting. An append that compared
  // with "greater or equal" would wrongly discard the old content here.
  write_file(dir / "olvy-os.log", std::string(4'999'980, 'x'));
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->append(record_of_length(20)));
  EXPECT_EQ(file->size(), 5'000'000u);
  EXPECT_EQ(read_file(dir / "olvy-os.log").size(), 5'000'000u);
}

TEST(LogFile, DeletesAFileAtTheLimitBeforeTheFirstRecord) {
  TempDir dir;
  write_file(dir / "olvy-os.log", std::string(5'000'000, 'x'));
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  // Read before any append, which shows that open itself empties a file already at the limit.
  EXPECT_EQ(file->size(), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir / "olvy-os.log"), 0u);
  ASSERT_TRUE(file->append("first\n"));
  EXPECT_EQ(read_file(dir / "olvy-os.log"), "first\n");
}

TEST(LogFile, WritesAnOversizedRecordWholeIntoAFreshFile) {
  TempDir dir;
  write_file(dir / "olvy-os.log", "earlier\n");
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  // Longer than the limit on its own, so not even a fresh file could hold it within bounds. The 8
  // earlier bytes go, and the record is written uncut.
  auto huge = record_of_length(5'000'100);
  ASSERT_TRUE(file->append(huge));
  EXPECT_EQ(read_file(dir / "olvy-os.log"), huge);
  // The next record starts another file, since the current one is past the limit.
  ASSERT_TRUE(file->append("after\n"));
  EXPECT_EQ(read_file(dir / "olvy-os.log"), "after\n");
}

TEST(LogFile, WritesAnOversizedRecordIntoAnEmptyFileWithoutStartingOver) {
  TempDir dir;
  auto file = LogFile::open(dir / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  // One byte past the limit while the file is still empty: the record is neither refused nor cut
  // down to 5,000,000 bytes.
  auto huge = record_of_length(5'000'001);
  ASSERT_TRUE(file->append(huge));
  EXPECT_EQ(std::filesystem::file_size(dir / "olvy-os.log"), huge.size());
}

TEST(LogFile, ReportsAFolderThatDoesNotExist) {
  TempDir dir;
  // LogFile::open does not create folders, unlike init further down. The failure comes back as an
  // error text in the result.
  auto file = LogFile::open(dir / "missing" / "olvy-os.log");
  ASSERT_FALSE(file.has_value());
  EXPECT_NE(file.error().find("Could not open the log file"), std::string::npos);
}

// Gives each test its own folder and a plain file in place of the console, so that console output
// can be read back. The fixture closes the descriptor in TearDown, after the test body has ended
// and any Logger local to it has been destroyed.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_path_ = dir_ / "console";
    console_fd_ = ::open(console_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(console_fd_, 0);
  }
  void TearDown() override { ::close(console_fd_); }

  std::string console() const { return read_file(console_path_); }

  TempDir dir_;
  std::filesystem::path console_path_;
  int console_fd_ = -1;
};

TEST_F(LoggerTest, WritesTheSameLineToTheFileAndTheConsole) {
  auto file = LogFile::open(dir_ / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  Logger logger(std::move(*file), console_fd_, fixed_clock());
  logger.write(Level::info, "app", "hello");
  const std::string expected = "[2025-01-31][08:05:09][app][INFO] hello\n";
  EXPECT_EQ(read_file(dir_ / "olvy-os.log"), expected);
  EXPECT_EQ(console(), expected);
}

TEST_F(LoggerTest, DropsDebugAndTraceRecords) {
  auto file = LogFile::open(dir_ / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  Logger logger(std::move(*file), console_fd_, fixed_clock());
  logger.write(Level::debug, "app", "debug");
  logger.write(Level::trace, "app", "trace");
  logger.write(Level::error, "app", "kept");
  // The error record proves the logger was working, so the absence of the other two comes from
  // their levels.
  EXPECT_EQ(read_file(dir_ / "olvy-os.log"), "[2025-01-31][08:05:09][app][ERROR] kept\n");
}

TEST_F(LoggerTest, ConcurrentWritersNeverInterleaveWithinALine) {
  auto file = LogFile::open(dir_ / "olvy-os.log");
  ASSERT_TRUE(file.has_value());
  Logger logger(std::move(*file), console_fd_, fixed_clock());
  constexpr int threads = 8;
  constexpr int per_thread = 200;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&logger, t] {
      // Each thread repeats its own letter, 'a' to 'h', so text from two writers mixed into one
      // line shows up as differing letters.
      const std::string message(300, static_cast<char>('a' + t));
      for (int i = 0; i < per_thread; ++i) logger.write(Level::info, "olvy_os::test", message);
    });
  }
  // All writers must finish before the file is read. The threads also hold a reference to logger,
  // and destroying a thread that was not joined ends the process.
  for (auto& writer : writers) writer.join();

  std::istringstream lines(read_file(dir_ / "olvy-os.log"));
  // The captured letter followed by 299 repeats of itself matches one complete 300-character
  // message; a torn or mixed line fails.
  const std::regex whole_line(
      R"(\[2025-01-31\]\[08:05:09\]\[olvy_os::test\]\[INFO\] ([a-h])\1{299})");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(std::regex_match(line, whole_line)) << "line " << count;
  }
  // 8 threads times 200 records makes 1600 lines, so a lost record is noticed as well as a broken
  // one.
  EXPECT_EQ(count, threads * per_thread);
}

TEST_F(LoggerTest, FallsBackToTheConsoleWhenTheFileCannotBeWritten) {
  // Every write to /dev/full fails, as on a full disk.
  auto file = LogFile::open("/dev/full");
  // Opening the device succeeds; the failure comes with the first write, so the Logger has to deal
  // with it while running.
  ASSERT_TRUE(file.has_value());
  Logger logger(std::move(*file), console_fd_, fixed_clock());
  logger.write(Level::info, "app", "one");
  logger.write(Level::info, "app", "two");
  // After the failed write the logger no longer reports a file. The console must still hold both
  // records, including the one whose write failed.
  EXPECT_FALSE(logger.file_path().has_value());
  const std::string text = console();
  EXPECT_NE(text.find("[app][WARN] Could not write to the log file"), std::string::npos);
  EXPECT_NE(text.find("[app][INFO] one\n"), std::string::npos);
  EXPECT_NE(text.find("[app][INFO] two\n"), std::string::npos);
}

TEST(LogInit, KeepsLoggingToStandardErrorWhenTheFolderCannotBeCreated) {
  TempDir dir;
  // A regular file sits where a parent folder would be needed, so creating "logs" beneath it must
  // fail.
  write_file(dir / "blocker", "a file where the folder should be");
  init(dir / "blocker" / "logs");
  EXPECT_FALSE(file_path().has_value());
  info("app", "still running");  // must not throw or abort
}

TEST(LogInit, CreatesTheFolderWithItsParents) {
  TempDir dir;
  init(dir / "a" / "b" / "com.vezira.app");
  ASSERT_TRUE(file_path().has_value());
  EXPECT_EQ(*file_path(), dir / "a" / "b" / "com.vezira.app" / "olvy-os.log");
  info("app", "started");
  EXPECT_NE(read_file(*file_path()).find("][app][INFO] started\n"), std::string::npos);
  init(dir / "other");  // leave the process logger on a folder that outlives nothing
}

// Returns the permission bits of a path. The mask drops the file type that stat keeps in the same
// number, so a folder's 040700 compares as 0700.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(LogInit, KeepsTheFolderAndTheFileToTheOwnerWhateverTheUmask) {
  TempDir dir;
  // A folder and file left by an older run, readable by everyone.
  std::filesystem::create_directories(dir / "old");
  write_file(dir / "old" / std::string(file_name), "earlier line\n");
  ::chmod((dir / "old").c_str(), 0755);
  ::chmod((dir / "old" / std::string(file_name)).c_str(), 0644);
  // With an empty mask nothing is filtered from the modes the code asks for, so a file requested
  // with wider rights would really get them. The mask belongs to the whole process and is put back
  // below.
  const mode_t old_mask = ::umask(0);
  // The first folder is created by init; the second already exists with 0755 and 0644 and has to
  // be tightened.
  for (const auto& folder : {dir / "new" / "com.vezira.app", dir / "old"}) {
    init(folder);
    info("app", "started");
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
    EXPECT_EQ(mode_of(folder / std::string(file_name)), 0600u) << folder;
  }
  // A file started over is made the same way.
  write_file(dir / "full.log", std::string(LogFile::size_limit, 'x'));
  ::chmod((dir / "full.log").c_str(), 0644);
  // The file is exactly at the limit, so open starts it over, and the 0644 set above must not
  // survive.
  ASSERT_TRUE(LogFile::open(dir / "full.log").has_value());
  EXPECT_EQ(mode_of(dir / "full.log"), 0600u);
  ::umask(old_mask);
  init(dir / "other");
}

}  // namespace
}  // namespace olvy_os::log
