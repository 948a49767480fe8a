#include "workspace/access.hpp"

#include <gtest/gtest.h>

#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace_env.hpp"

namespace olvy_os::workspace {
namespace {

using olvy_os::testing::write_file;
using testing::WorkspaceEnv;
namespace fs = std::filesystem;

TEST(DenyTest, RefusesCredentialFragmentsAnywhereInAnyLetterCase) {
  struct Case {
    const char* path;
    bool denied;
  };
  const Case cases[] = {
      {"/home/u/.ssh/config", true},
      {"/home/u/Backups.SSH-old/notes.txt", true},
      {"/home/u/project/.envrc", true},
      {"/home/u/my.envelopes/letter", true},
      {"/home/u/keys/id_rsa.pub", true},
      {"/home/u/ID_ED25519", true},
      {"/home/u/.KUBE/config", true},
      {"/home/u/.\xE2\x84\xAAube/config", true},  // KELVIN SIGN lowercases to k
      {"/home/u/.docker/config.json", true},
      {"/home/u/.docker/other.json", false},
      {"/home/u/gcloud/credentials.json", true},
      {"/home/u/.AWS", true},
      {"/home/u/.gnupg", true},
      {"/home/u/.credentials", true},
      {"/home/u/.secrets", true},
      {"/home/u/Documents/report.md", false},
      {"/home/u/ssh-notes", false},
      {"/home/u/\xC4\xB0"
       "d_rsa",
       false},  // CAPITAL I WITH DOT lowercases to i plus a combining dot
  };
  for (const auto& c : cases) EXPECT_EQ(is_denied_path_text(c.path), c.denied) << c.path;
}

class PathAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    init_workspace();
    fs::create_directories(env.outside() / "Docs" / "inner");
    write_file(env.outside() / "Docs" / "inner" / "a.txt", "a");
    fs::create_directories(env.outside() / ".ssh");
    write_file(env.outside() / ".ssh" / "key", "k");
    write_file(env.root() / "workspace" / "knowledge" / "entry.md", "e");
    fs::create_directories(env.home() / "VeziRA2");
    write_file(env.home() / "VeziRA2" / "x.md", "x");
    const fs::path knowledge = env.root() / "workspace" / "knowledge";
    fs::create_directory_symlink(env.outside(), knowledge / "to-outside");
    fs::create_symlink(env.outside() / "gone", knowledge / "dangling");
    fs::create_symlink(knowledge / "loop-b", knowledge / "loop-a");
    fs::create_symlink(knowledge / "loop-a", knowledge / "loop-b");
    fs::create_directory_symlink(env.outside() / "Docs", knowledge / "to-docs");
  }

  WorkspaceEnv env;
};

TEST_F(PathAccess, TheCanonicalTestJudgesAPathByWhereItReallyLeads) {
  const fs::path root = env.root();
  const fs::path knowledge = root / "workspace" / "knowledge";
  struct Case {
    const char* label;
    fs::path path;
    bool before_grant;
    bool after_grant;
  };
  const Case cases[] = {
      {"the root itself", root, true, true},
      {"a file in the workspace", knowledge / "entry.md", true, true},
      {"the links folder", root / ".access", true, true},
      {"the root's .config", root / ".config", true, true},
      {"a missing file inside the root", knowledge / "missing.md", false, false},
      {"a sibling sharing the root's prefix", env.home() / "VeziRA2" / "x.md", false, false},
      {"climbing out with ..", root / ".." / "VeziRA2" / "x.md", false, false},
      {"a link inside pointing outside", knowledge / "to-outside" / "Docs" / "inner" / "a.txt",
       false, true},
      {"a dangling link", knowledge / "dangling", false, false},
      {"a link loop", knowledge / "loop-a", false, false},
      {"a file in the granted folder", env.outside() / "Docs" / "inner" / "a.txt", false, true},
      {"the granted folder's parent", env.outside(), false, false},
      {"a credential folder outside", env.outside() / ".ssh" / "key", false, false},
      {"a relative path", fs::path("relative-nowhere"), false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_path_accessible_canonical(c.path), c.before_grant) << c.label;
  ASSERT_TRUE(grant_folder_access((env.outside() / "Docs").native(), "Docs"));
  for (const auto& c : cases)
    EXPECT_EQ(is_path_accessible_canonical(c.path), c.after_grant) << c.label << " (granted)";
}

TEST_F(PathAccess, AGrantedLinkIntoACredentialFolderStillRefusesWhatIsBelowIt) {
  fs::create_directory_symlink(env.outside() / ".ssh", env.outside() / "harmless");
  ASSERT_TRUE(grant_folder_access((env.outside() / "harmless").native(), "harmless"));
  ASSERT_EQ(load_granted_folders().size(), 1u);
  EXPECT_FALSE(is_path_accessible_canonical(env.outside() / "harmless" / "key"));
}

TEST_F(PathAccess, TheTextualTestAnswersWithoutResolvingAnything) {
  ASSERT_TRUE(grant_folder_access((env.outside() / "Docs").native(), "Docs"));
  const std::string root = env.root().native();
  struct Case {
    const char* label;
    std::string path;
    bool accessible;
  };
  const Case cases[] = {
      {"a missing file inside the root", root + "/workspace/new.md", true},
      {"climbing out with ..", root + "/../Documents", true},
      {"a sibling sharing the root's prefix", env.home().native() + "/VeziRA2/x.md", false},
      {"inside a grant, not yet existing", (env.outside() / "Docs" / "later.txt").native(), true},
      {"a sibling sharing the grant's prefix", (env.outside() / "Docs2").native(), false},
      {"a credential name inside the root", root + "/workspace/.ssh", false},
      {"outside everything", env.outside().native(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_path_accessible(c.path), c.accessible) << c.label;
}

// "<name>" + NUL + "<rest>": the system would stop reading at the NUL.
std::string with_nul(const std::string& before, const std::string& after) {
  std::string text = before;
  text.push_back('\0');
  return text + after;
}

TEST_F(PathAccess, APathHoldingANulIsRefusedByEveryTest) {
  const std::string docs = (env.outside() / "Docs").native();
  ASSERT_TRUE(grant_folder_access(docs, "Docs"));
  const std::string knowledge = (env.root() / "workspace" / "knowledge").native();
  const std::string texts[] = {
      with_nul(docs + "/", "/../../outside"),
      with_nul(docs + "/inner/a.txt", ""),
      with_nul(knowledge + "/entry.md", ".txt"),
      with_nul(knowledge, "/../../../../etc/passwd"),
  };
  for (const auto& text : texts) {
    const std::string shown = text.substr(0, text.find('\0')) + "\\0";
    EXPECT_FALSE(is_path_accessible_canonical(fs::path(text))) << shown;
    EXPECT_FALSE(is_path_accessible(text)) << shown;
    auto resolved = resolve_within(env.root() / "workspace", fs::path(text));
    ASSERT_FALSE(resolved.has_value()) << shown << " resolved to " << *resolved;
    EXPECT_EQ(resolved.error(), "Invalid path") << shown;
    auto granted = grant_folder_access(text, "nul");
    ASSERT_FALSE(granted.has_value()) << shown;
    EXPECT_EQ(granted.error(),
              "That path is outside the folders you granted and could not be resolved.")
        << shown;
  }
  EXPECT_EQ(load_granted_folders().size(), 1u);
}

TEST_F(PathAccess, ResolveWithinKeepsEveryTargetInsideTheBase) {
  const fs::path base = env.root() / "workspace";
  const fs::path knowledge = base / "knowledge";
  struct Case {
    const char* label;
    fs::path target;
    std::string error;  // empty: resolves to `resolved`
    fs::path resolved;
  };
  const Case cases[] = {
      {"an existing file", knowledge / "entry.md", "", knowledge / "entry.md"},
      {"missing folders and file", knowledge / "new" / "deeper" / "e.md", "",
       knowledge / "new" / "deeper" / "e.md"},
      {"a single backslash", knowledge / "\\", "Path traversal not allowed", {}},
      {"leaving through an existing folder and ..",
       knowledge / ".." / ".." / "escaped.md",
       "Path escapes workspace: " + (knowledge / ".." / ".." / "escaped.md").native(),
       {}},
      {"through a link that points outside",
       knowledge / "to-outside" / "new.md",
       "Path escapes workspace: " + (knowledge / "to-outside" / "new.md").native(),
       {}},
      {"through a dangling link",
       knowledge / "dangling",
       "Path resolution failed: No such file or directory",
       {}},
      {"below a dangling link",
       knowledge / "dangling" / "x.md",
       "Path resolution failed: No such file or directory",
       {}},
      {"through a link loop",
       knowledge / "loop-a" / "x.md",
       "Path resolution failed: Too many levels of symbolic links",
       {}},
      {"ending in .. below a missing folder", knowledge / "missing" / "..", "Invalid path", {}},
      {"a relative name with no existing part", fs::path("nothing-here"), "Invalid path", {}},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_within(base, c.target);
    if (c.error.empty()) {
      ASSERT_TRUE(resolved.has_value()) << c.label << ": " << resolved.error();
      EXPECT_EQ(*resolved, c.resolved) << c.label;
    } else {
      ASSERT_FALSE(resolved.has_value()) << c.label << " resolved to " << *resolved;
      EXPECT_EQ(resolved.error(), c.error) << c.label;
    }
  }
  auto no_base = resolve_within(env.base() / "no-such-base", knowledge / "entry.md");
  ASSERT_FALSE(no_base.has_value());
  EXPECT_EQ(no_base.error(), "Workspace root not found: No such file or directory");
}

}  // namespace
}  // namespace olvy_os::workspace
