/*
 * Tests which paths the consent check lets through, the resolved form it answers, and which
 * refusal the others get. The fixture builds real folders, grants and symbolic links, because the
 * answer depends on where a link leads and on what exists at that moment. Most tests use
 * check_path, which works from the environment's root and stored grants; the last one builds a
 * ConsentEngine from folders of its own and looks at its granted and protected lists directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "local/consent/path_consent.hpp"
#include "support/temp_dir.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

namespace olvy_os::local::consent {
namespace {

namespace fs = std::filesystem;
using workspace::testing::WorkspaceEnv;

class PathConsent : public ::testing::Test {
 protected:
  void SetUp() override {
    workspace::init_workspace();
    fs::create_directories(root() / "workspace");
    fs::create_directories(env.outside() / "proj");
    fs::create_directories(env.outside() / "gone");
    // This folder's name only begins like the root's. A check that compared paths as plain text,
    // not folder by folder, would take it for part of the workspace.
    fs::create_directories(env.home() / "VeziRA2");
    ASSERT_TRUE(workspace::grant_folder_access((env.outside() / "proj").string(), "proj"));
    ASSERT_TRUE(workspace::grant_folder_access((env.outside() / "gone").string(), "gone"));
    // The folder had to exist to be granted. Removing it afterwards leaves a grant that leads
    // nowhere, which must not open the path again.
    fs::remove(env.outside() / "gone");
    // Three links inside the workspace: one to a folder that was not granted, one to a file that
    // does not exist, and one into a granted folder. Only the last may be followed, and the answer
    // is then the target, not the link.
    fs::create_directory_symlink(env.outside(), root() / "workspace" / "escape");
    fs::create_symlink(env.outside() / "new.txt", root() / "workspace" / "dangling");
    fs::create_directory_symlink(env.outside() / "proj", root() / "workspace" / "to-proj");
  }

  fs::path root() const { return env.root(); }

  WorkspaceEnv env;
};

TEST_F(PathConsent, AllowsOnlyTheWorkspaceAndGrantsAndNeverCredentialsOrItsOwnConfiguration) {
  struct Case {
    const char* label;
    std::string path;
    std::expected<fs::path, RefusalKind> expected;
  };
  const fs::path ws = root() / "workspace";
  const fs::path proj = env.outside() / "proj";
  // Existing folders are resolved before ".." is applied, so workspace/../f.txt is root/f.txt,
  // while one more ".." leaves the root. After a missing folder ".." is refused, since there is
  // nothing to resolve it against. Credential names match by their beginning and in either case,
  // so .environment is caught; protected folders match by whole name, so .configuration is not.
  // The text after the NUL byte matters because system calls would stop at that byte and see only
  // a.txt.
  const Case cases[] = {
      {"a new file inside the workspace", (ws / "notes.txt").string(), ws / "notes.txt"},
      {"new folders inside the workspace", (root() / "new" / "sub" / "f.txt").string(),
       root() / "new" / "sub" / "f.txt"},
      {"the workspace root itself", root().string(), root()},
      {"inside a granted folder", (proj / "f.txt").string(), proj / "f.txt"},
      {"a link into a granted folder answers the target", (ws / "to-proj" / "f.txt").string(),
       proj / "f.txt"},
      {"a sibling sharing the root's prefix", (env.home() / "VeziRA2" / "f.txt").string(),
       std::unexpected(RefusalKind::outside)},
      {"an existing folder then \"..\" stays inside", ws.string() + "/../f.txt", root() / "f.txt"},
      {"\"..\" climbing out of the root", ws.string() + "/../../f.txt",
       std::unexpected(RefusalKind::outside)},
      {"a missing folder followed by \"..\"", (ws / "missing").string() + "/..",
       std::unexpected(RefusalKind::outside)},
      {"a missing name holding a backslash", (ws / "a\\b.txt").string(),
       std::unexpected(RefusalKind::outside)},
      {"a link escaping the root", (ws / "escape" / "f.txt").string(),
       std::unexpected(RefusalKind::outside)},
      {"a link leading nowhere outside", (ws / "dangling").string(),
       std::unexpected(RefusalKind::outside)},
      {"a granted folder that no longer exists", (env.outside() / "gone" / "f.txt").string(),
       std::unexpected(RefusalKind::outside)},
      {"a credential name", (ws / ".env").string(), std::unexpected(RefusalKind::sensitive)},
      {"a folder beginning .env", (root() / ".environment" / "x").string(),
       std::unexpected(RefusalKind::sensitive)},
      {"id_rsa followed by more, in capitals", (ws / "ID_RSA_backup").string(),
       std::unexpected(RefusalKind::sensitive)},
      {"a credential folder inside a grant", (proj / ".SSH" / "config").string(),
       std::unexpected(RefusalKind::sensitive)},
      {"the secure store itself", env.store().string(),
       std::unexpected(RefusalKind::protected_config)},
      {"the grant file in the secure store", (env.store() / "kesh_apps.json").string(),
       std::unexpected(RefusalKind::protected_config)},
      {"inside the root's .config", (root() / ".config" / "x.json").string(),
       std::unexpected(RefusalKind::protected_config)},
      {"inside the root's .access", (root() / ".access" / "new-link").string(),
       std::unexpected(RefusalKind::protected_config)},
      {"a sibling of .config", (root() / ".configuration" / "x").string(),
       root() / ".configuration" / "x"},
      {"an empty path", "", std::unexpected(RefusalKind::outside)},
      {"a relative path", "notes.txt", std::unexpected(RefusalKind::outside)},
      {"a NUL byte", (ws / "a.txt").string() + std::string(1, '\0') + "/../../x",
       std::unexpected(RefusalKind::outside)},
  };
  // Missing paths are allowed throughout, since many cases name files that are yet to be created.
  for (const auto& c : cases) {
    auto checked = check_path(c.path, true);
    if (c.expected) {
      ASSERT_TRUE(checked.has_value()) << c.label << ": " << checked.error().message;
      EXPECT_EQ(*checked, *c.expected) << c.label;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.label << " gave " << *checked;
      EXPECT_EQ(checked.error(), refusal(c.expected.error()))
          << c.label << ": " << kind_name(checked.error().kind);
    }
  }
}

TEST_F(PathConsent, RefusesAMissingPathUnlessMissingPathsAreAllowed) {
  const auto path = (root() / "workspace" / "later.txt").string();
  // The same path is asked about twice, and only the file's existence changes in between. A
  // location inside the workspace is not enough when the caller needs something that is already
  // there.
  EXPECT_EQ(check_path(path, false).error(), refusal(RefusalKind::outside));
  olvy_os::testing::write_file(path, "now it exists");
  EXPECT_EQ(check_path(path, false).value_or("refused"), root() / "workspace" / "later.txt");
}

TEST_F(PathConsent, RefusalsCarryTheirSentences) {
  EXPECT_EQ(check_path("", true).error().message,
            "That path is outside the folders you granted access to.");
  EXPECT_EQ(check_path((root() / ".ssh").string(), true).error().message,
            "That path contains sensitive credentials and is blocked.");
  EXPECT_EQ(check_path(env.store().string(), true).error().message,
            "The companion cannot modify its own permissions or configuration.");
}

TEST(ConsentEngine, ListsTheSecureStoreOnceWhenItIsTheRootsConfigFolder) {
  olvy_os::testing::TempDir dir;
  // The temporary folder may itself lie behind a link, as on macOS, where /var leads to
  // /private/var. The engine answers in resolved form, so the expected paths must start from it
  // too.
  const fs::path base = fs::canonical(dir.path());
  fs::create_directories(base / "root" / ".config");
  fs::create_directories(base / "elsewhere");
  fs::create_directory_symlink(base / "elsewhere", base / "root" / ".access");

  // The store given here is also the root's .config, which is protected anyway, so it must be
  // listed once and not twice. Of the two grants, "missing" does not resolve and is dropped.
  auto engine = ConsentEngine::with_root_and_grants(base / "root", {base / "missing", base},
                                                    base / "root" / ".config");
  EXPECT_EQ(engine.root, base / "root");
  EXPECT_EQ(engine.granted, std::vector<fs::path>{base});
  // Protected folders compare in canonical form: .access is where its link leads.
  EXPECT_EQ(engine.protected_paths,
            (std::vector<fs::path>{base / "root" / ".config", base / "elsewhere"}));
  // This path lies inside the granted base folder and is refused all the same: protection
  // outweighs a grant, even when the protected folder is reached by its real name and not through
  // .access.
  EXPECT_EQ(engine.check_canonical(base / "elsewhere" / "f").error().kind,
            RefusalKind::protected_config);

  // Unlike a grant, a protected folder that does not exist yet must stay on the list; dropping it
  // would leave the store open to changes once it was created.
  auto apart = ConsentEngine::with_root_and_grants(base / "root", {}, base / "store");
  EXPECT_EQ(apart.protected_paths.back(), base / "store")
      << "kept as given when it does not resolve";
}

}  // namespace
}  // namespace olvy_os::local::consent
