#include "diagnostics/commands.hpp"

#include <regex>

#include <gtest/gtest.h>

#include "log/log.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::diagnostics {
namespace {

using nlohmann::json;
using olvy_os::testing::TempDir;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;

std::vector<std::string> webview_lines(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("][webview][") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(LogFromWebview, WritesOneCleanedLineWithTheWebviewTarget) {
  UserFolders folders;
  TestHost host;
  const std::string key = "sk-proj" + std::string(24, 'Z');
  auto answer =
      host.call("log_from_webview",
                {{"level", "warn"},
                 {"scope", "Action Bridge!"},
                 {"message", "claim failed\nkey=" + key + " Authorization: Bearer  abc.def"}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, nullptr);

  const auto lines = webview_lines(folders);
  ASSERT_EQ(lines.size(), 1u);
  const std::regex form(
      R"(^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[webview\]\[WARN\] \[actionbridge\] claim failed \[redacted\] Authorization: Bearer  \[redacted\]$)");
  EXPECT_TRUE(std::regex_match(lines[0], form)) << lines[0];
  EXPECT_EQ(lines[0].find(key), std::string::npos);
  EXPECT_EQ(lines[0].find("abc.def"), std::string::npos);
}

TEST(LogFromWebview, PicksTheLevelFromTheExactWordOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"error", "ERROR"}, {"warn", "WARN"},    {"info", "INFO"},  {"debug", "INFO"},
      {"WARN", "INFO"},   {"warning", "INFO"}, {"Error", "INFO"}, {"", "INFO"},
  };
  for (const auto& [level, shown] : cases) {
    UserFolders folders;
    log_from_webview(level, "s", "m");
    const auto lines = webview_lines(folders);
    ASSERT_EQ(lines.size(), 1u) << "level " << level;
    EXPECT_NE(lines[0].find("[webview][" + shown + "] [s] m"), std::string::npos)
        << "level \"" << level << "\": " << lines[0];
  }
}

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " of the log\n";
  return text;
}

TEST(ReadLogTail, AnswersTheEndOfTheFileFromALineStart) {
  TempDir dir;
  const auto file = dir / "olvy-os.log";
  const std::string many = numbered_lines(20000);  // well past the largest limit
  struct Case {
    const char* label;
    std::string content;
    std::optional<std::uint64_t> max_bytes;
    std::string expected;
  };
  const std::string tail_100 = [&] {
    std::string last = many.substr(many.size() - 100);
    return last.substr(last.find('\n') + 1);
  }();
  const std::vector<Case> cases = {
      {"limit 0", many, 0, ""},
      {"100 bytes of many lines", many, 100, tail_100},
      {"a short file is answered whole, first line unended", "only line", 100, "only line"},
      {"a short file of whole lines", "a\nb\n", std::nullopt, "a\nb\n"},
      {"a cut without a line feed is answered from the cut", std::string(200, 'x'), 50,
       std::string(50, 'x')},
      {"a cut through a character shows one replacement character",
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "é";
         return s;
       }(),
       51,
       [] {
         std::string s = "\xEF\xBF\xBD";
         for (int i = 0; i < 25; ++i) s += "é";
         return s;
       }()},
      {"an invalid byte inside is replaced",
       "ab\xff"
       "cd\n",
       std::nullopt,
       "ab\xEF\xBF\xBD"
       "cd\n"},
  };
  for (const auto& c : cases) {
    write_file(file, c.content);
    auto tail = read_log_tail(file, c.max_bytes);
    ASSERT_TRUE(tail.has_value()) << c.label << ": " << tail.error();
    EXPECT_EQ(*tail, c.expected) << c.label;
  }
}

TEST(ReadLogTail, NeverReadsMoreThanTheLimits) {
  TempDir dir;
  const auto file = dir / "olvy-os.log";
  const std::string many = numbered_lines(20000);
  write_file(file, many);
  for (auto [max_bytes, bound] :
       {std::pair{std::optional<std::uint64_t>{}, std::size_t{65536}},
        std::pair{std::optional<std::uint64_t>{10'000'000}, std::size_t{262144}}}) {
    auto tail = read_log_tail(file, max_bytes);
    ASSERT_TRUE(tail.has_value()) << tail.error();
    EXPECT_LE(tail->size(), bound);
    EXPECT_GT(tail->size(), bound - 100) << "only the partial first line is dropped";
    EXPECT_TRUE(many.ends_with(*tail));
    EXPECT_EQ(many[many.size() - tail->size() - 1], '\n') << "starts at a line start";
  }
}

TEST(ReadLogTail, AMissingFileIsEmptyText) {
  TempDir dir;
  EXPECT_EQ(read_log_tail(dir / "absent.log", 100), std::string());
}

TEST(LogCommands, PathTailAndRevealWorkOnTheHostsOwnLogFile) {
  UserFolders folders;
  TestHost host;
  for (int i = 0; i < 50; ++i) olvy_os::log::info("app", "filler record " + std::to_string(i));

  auto path = host.call("diagnostics_log_path");
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, folders.log_file().string());

  auto tail = host.call("read_log_tail", {{"maxBytes", 100}});
  ASSERT_TRUE(tail.has_value()) << tail.error();
  const std::string text = tail->get<std::string>();
  const std::string whole = olvy_os::testing::read_file(folders.log_file());
  EXPECT_LE(text.size(), 100u);
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(whole.ends_with(text)) << text;
  EXPECT_EQ(host.call("read_log_tail", {{"maxBytes", nullptr}})->get<std::string>(), whole);

  auto revealed = host.call("reveal_log_file");
  ASSERT_TRUE(revealed.has_value()) << revealed.error();
  EXPECT_EQ(host.shell.opened(),
            std::vector<std::string>{folders.log_file().parent_path().string()});
}

TEST(LogCommands, RevealMakesAndOpensTheFolderWhenThereIsNoFileYet) {
  TempDir dir;
  TestHost host;
  const auto file = dir / "logs" / "deeper" / "olvy-os.log";
  ASSERT_TRUE(reveal_log_file(host.shell, file).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
  EXPECT_EQ(host.shell.opened(), std::vector<std::string>{file.parent_path().string()});

  write_file(dir / "plain", "not a folder");
  auto refused = reveal_log_file(host.shell, dir / "plain" / "olvy-os.log");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("Could not open the log folder: ")) << refused.error();
}

}  // namespace
}  // namespace olvy_os::diagnostics
