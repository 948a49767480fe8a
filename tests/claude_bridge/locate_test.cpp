/*
 * Checks how the local claude binary is validated, searched for and asked for its version. A path
 * is accepted only if its resolved target is a known installation; resolution tries the user's
 * path, then the search path, then a fixed list of candidates; the version is read only from an
 * accepted path. The tests start from StandInFolders(false), whose bin folder has no claude until
 * Layout links one there.
 */
#include "claude_bridge/locate.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "claude_bridge/stand_in.hpp"
#include "platform/process_runner.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::write_file;
using testing::StandInFolders;

// The mode is set after writing, so the result does not depend on the process's umask.
void make_file(const fs::path& path, std::string_view content, fs::perms mode) {
  fs::create_directories(path.parent_path());
  write_file(path, content);
  fs::permissions(path, mode);
}

// The stand-in reached through a link `claude` in a folder on PATH, a copy of
// it elsewhere, and the other shapes a typed path can have.
struct Layout {
  explicit Layout(StandInFolders& folders) : base(folders.folders.base()) {
    fs::create_symlink(testing::stand_ins() / "claude", folders.bin() / "claude");
    fs::create_directories(base / "copy");
    // The same bytes as the accepted tool in an unknown place, so a refusal can only be due to the
    // location.
    fs::copy_file(testing::stand_ins() / "claude", base / "copy" / "claude");
    fs::create_directories(base / "folder" / "claude");
    make_file(base / "plain" / "claude", "#!/bin/sh\n", fs::perms(0644));
    make_file(base / "tool.sh", "#!/bin/sh\n", fs::perms(0755));
    fs::create_directories(base / "named");
    // A link with the right name to a program with the wrong one, to tell a check of the link's
    // name from a check of its target's.
    fs::create_symlink(base / "tool.sh", base / "named" / "claude");
  }
  fs::path base;
};

TEST(ValidateClaudeBinary, AcceptsOnlyKnownInstallationsAndSaysWhyNot) {
  StandInFolders folders(false);
  Layout layout(folders);
  const fs::path& base = layout.base;
  struct Case {
    fs::path path;
    std::string answer;  // the canonical path accepted, or the refusal
    bool accepted;
  };
  // The refusals also fix the order of the checks. The path is resolved first, so named/claude is
  // judged as tool.sh. That file is no known installation either, yet its name is reported, so the
  // name is checked before the location. Likewise plain/claude is reported as not executable, not
  // as unrecognized.
  const Case cases[] = {
      {folders.bin() / "claude", (testing::stand_ins() / "claude").string(), true},
      {base / "copy" / "claude",
       "Path " + (base / "copy" / "claude").string() +
           " is not a recognized Claude Code installation",
       false},
      {base / "folder" / "claude", "Path is not a file", false},
      {base / "plain" / "claude", "File is not executable", false},
      {base / "missing" / "claude",
       "Path does not exist or could not be canonicalized: No such file or directory", false},
      {base / "named" / "claude", "File name must be claude, got tool.sh", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto answer = validate_claude_binary(c.path.string());
    ASSERT_EQ(answer.has_value(), c.accepted) << (answer ? answer->string() : answer.error());
    EXPECT_EQ(answer ? answer->string() : answer.error(), c.answer);
  }
}

TEST(ValidateClaudeBinary, AcceptsACandidateLocationInTheHomeFolder) {
  StandInFolders folders(false);
  const fs::path candidate = folders.folders.home() / ".claude/local/claude";
  fs::create_directories(candidate.parent_path());
  fs::copy_file(testing::stand_ins() / "claude", candidate);
  EXPECT_EQ(validate_claude_binary(candidate.string()).value_or("refused"), candidate);
}

// The order is part of the contract, because resolution takes the first candidate that exists:
// three system paths, then four under home. None of them needs to exist to be listed.
TEST(GetCandidatePaths, HomeFolderLocationsOnlyWithAHome) {
  const std::vector<fs::path> fixed = {"/usr/local/bin/claude", "/usr/bin/claude",
                                       "/opt/homebrew/bin/claude"};
  EXPECT_EQ(get_candidate_paths(std::nullopt), fixed);
  std::vector<fs::path> with_home = fixed;
  for (const char* tail : {".claude/local/claude", ".claude/local/bin/claude", ".npm/bin/claude",
                           ".nvm/versions/node/current/bin/claude"}) {
    with_home.push_back(fs::path("/home/u") / tail);
  }
  EXPECT_EQ(get_candidate_paths(fs::path("/home/u")), with_home);
}

// A real installation in a system folder would come before the one the resolution test puts under
// home, and would keep its last step from finding nothing.
bool system_candidate_exists() {
  for (const auto& path : get_candidate_paths(std::nullopt)) {
    if (fs::exists(path)) return true;
  }
  return false;
}

TEST(ResolveLocalBinary, UserPathThenSearchPathThenFirstExistingCandidate) {
  if (system_candidate_exists()) GTEST_SKIP() << "this machine has a claude in a system folder";
  StandInFolders folders(false);
  Layout layout(folders);

  // A refused user path falls through, silently, to the search-path hit as found.
  EXPECT_EQ(resolve_local_binary((layout.base / "copy" / "claude").string()).value_or("none"),
            folders.bin() / "claude");
  // An accepted user path comes back resolved to the link's target, while a search-path hit is
  // returned as the link itself.
  EXPECT_EQ(resolve_local_binary((folders.bin() / "claude").string()).value_or("none"),
            testing::stand_ins() / "claude");
  EXPECT_EQ(resolve_local_binary(std::nullopt).value_or("none"), folders.bin() / "claude");

  // Off the search path, a candidate that merely exists is chosen, executable or not.
  fs::remove(folders.bin() / "claude");
  const fs::path npm = folders.folders.home() / ".npm/bin/claude";
  // Neither executable nor a program, and so a file that validation would refuse; the candidate
  // step asks only whether it exists.
  make_file(npm, "not a program", fs::perms(0644));
  EXPECT_EQ(resolve_local_binary(std::nullopt).value_or("none"), npm);

  fs::remove(npm);
  // With nothing left to fall back on, the error is the general advice to install, not the reason
  // this path was refused.
  auto none = resolve_local_binary((layout.base / "copy" / "claude").string());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(),
            "Claude Code binary not found. Install Claude Code or set the path in Settings > "
            "Advanced.");
}

TEST(GetClaudeVersion, TrimmedOutputOfAnAcceptedToolWithStatusZero) {
  StandInFolders folders(false);
  Layout layout(folders);
  platform::PosixProcessRunner runner;
  struct Case {
    nlohmann::json version;
    fs::path path;
    std::optional<std::string> answer;
  };
  // Blanks are trimmed at both ends. Output of blanks alone gives an empty version, which differs
  // from no version; a non-zero status gives none, even with usable output.
  const Case cases[] = {
      {{{"output", "  2.1.7 (Claude Code)\n\n"}}, folders.bin() / "claude", "2.1.7 (Claude Code)"},
      {{{"output", " \n"}}, folders.bin() / "claude", ""},
      {{{"output", "2.1.7\n"}, {"status", 1}}, folders.bin() / "claude", std::nullopt},
      // The copy would answer, but it is not a known installation.
      {{{"output", "2.1.7\n"}}, layout.base / "copy" / "claude", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.dump() + " " + c.path.string());
    folders.set_script({{"version", c.version}});
    EXPECT_EQ(get_claude_version(runner, c.path.string()), c.answer);
  }
}

}  // namespace
}  // namespace olvy_os::claude_bridge
