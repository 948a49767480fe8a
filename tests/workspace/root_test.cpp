/*
 * Checks where the workspace root and its secure store are placed, what init_workspace() creates
 * there, and what the info and size calls report. The table test hands an Environment straight to
 * root_path_in() and secure_store_dir_in(). Tests that build a WorkspaceEnv go through the process
 * environment instead and look at real files on disk. By default the store lies outside the root,
 * while a non-empty variable moves it into the root's own .config folder, and several tests depend
 * on that difference.
 */
#include "workspace/root.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "files/path_text.hpp"
#include "workspace_env.hpp"

namespace olvy_os::workspace {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::write_file;
using testing::WorkspaceEnv;
namespace fs = std::filesystem;

// The mask drops the file type bits that st_mode also carries, so a regular file can be compared
// with plain 0600. If stat fails, the expectation is recorded but the function goes on and returns
// 0, because info starts zeroed.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(WorkspaceFolders, FollowTheVariableTheHomeAndTheConfigurationFolder) {
  struct Case {
    const char* label;
    Environment env;
    const char* root;
    const char* store;
  };
  // A relative variable is joined to the home, so Projects/AI under /home/u gives
  // /home/u/Projects/AI. The empty variable's root ends in a slash, which is what joining a path
  // with empty text produces. With no home the root falls back to /tmp, but the store still uses
  // the configuration folder if there is one.
  const Case cases[] = {
      {"no variable",
       {"/home/u", "/home/u/.config", std::nullopt},
       "/home/u/VeziRA",
       "/home/u/.config/VeziRA"},
      {"absolute variable",
       {"/home/u", "/home/u/.config", "/Volumes/Data/AI"},
       "/Volumes/Data/AI",
       "/Volumes/Data/AI/.config"},
      {"relative variable",
       {"/home/u", "/home/u/.config", "Projects/AI"},
       "/home/u/Projects/AI",
       "/home/u/Projects/AI/.config"},
      {"empty variable", {"/home/u", "/home/u/.config", ""}, "/home/u/", "/home/u/.config"},
      {"no home, no variable",
       {std::nullopt, "/etc/xdg-user", std::nullopt},
       "/tmp/VeziRA",
       "/etc/xdg-user/VeziRA"},
      {"no home and no configuration folder",
       {std::nullopt, std::nullopt, std::nullopt},
       "/tmp/VeziRA",
       "/tmp/VeziRA/.config"},
      {"no configuration folder",
       {"/home/u", std::nullopt, std::nullopt},
       "/home/u/VeziRA",
       "/home/u/VeziRA/.config"},
  };
  for (const auto& c : cases) {
    // Comparing the native text keeps the trailing slash of the empty-variable row significant.
    EXPECT_EQ(root_path_in(c.env).native(), c.root) << c.label;
    EXPECT_EQ(secure_store_dir_in(c.env).native(), c.store) << c.label;
  }
}

TEST(WorkspaceFolders, AreReadFromTheEnvironmentOnEveryCall) {
  WorkspaceEnv env;
  EXPECT_EQ(get_root_path(), env.root());
  EXPECT_EQ(secure_store_dir(), env.store());

  // The same env is reused for the changes below, so a root remembered from an earlier call would
  // fail here.
  env.set_workspace_dir((env.outside() / "AI").native());
  EXPECT_EQ(get_root_path(), env.outside() / "AI");
  EXPECT_EQ(secure_store_dir(), env.outside() / "AI" / ".config");

  env.set_workspace_dir("Projects/AI");
  EXPECT_EQ(get_root_path(), env.home() / "Projects/AI");
  EXPECT_EQ(secure_store_dir(), env.home() / "Projects/AI" / ".config");

  env.set_workspace_dir("");
  EXPECT_EQ(get_root_path().native(), env.home().native() + "/");
  EXPECT_EQ(secure_store_dir(), env.home() / ".config");
}

TEST(WorkspaceFolders, IgnoreAVariableThatIsNotValidText) {
  WorkspaceEnv env;
  // The byte FF cannot occur in UTF-8. The escape ends before the n, which is not a hex digit. The
  // expected folders are the same ones as with the default environment.
  env.set_workspace_dir("bad\xFFname");
  EXPECT_EQ(get_root_path(), env.root());
  EXPECT_EQ(secure_store_dir(), env.store());
}

TEST(WorkspaceInit, CreatesTheTreeAndTheExactSettingsFileOnAFreshRoot) {
  WorkspaceEnv env;
  // The stored time has whole seconds, so it is checked against a reading on either side, with
  // equality allowed at both ends.
  const auto before = files::unix_seconds_text(std::chrono::system_clock::now());
  const InitResult result = init_workspace();
  const auto after = files::unix_seconds_text(std::chrono::system_clock::now());

  EXPECT_TRUE(result.created);
  EXPECT_EQ(result.root_path, env.root().native());
  for (const char* folder :
       {"workspace", "workspace/knowledge", "workspace/skills", ".config", ".access"}) {
    EXPECT_TRUE(fs::is_directory(env.root() / folder)) << folder;
  }
  // In the default layout the root's .config and the store are two different folders, and both
  // must be closed to other users.
  EXPECT_EQ(mode_of(env.root() / ".config"), 0700u);
  EXPECT_EQ(mode_of(env.store()), 0700u);
  EXPECT_EQ(mode_of(env.store() / "workspace.json"), 0600u);

  const std::string text = read_file(env.store() / "workspace.json");
  const auto stored = nlohmann::json::parse(text);
  const std::string created_at = stored.at("created_at").get<std::string>();
  EXPECT_GE(std::stoll(created_at), std::stoll(before));
  EXPECT_LE(std::stoll(created_at), std::stoll(after));
  // Only the time varies, so it is put back into the expected text and the rest is compared byte
  // for byte: two-space indent, sorted keys and no final newline.
  EXPECT_EQ(text, "{\n  \"created_at\": \"" + created_at +
                      "\",\n  \"granted_folders\": [],\n  \"version\": \"1.0.0\"\n}");
}

TEST(WorkspaceInit, ASecondRunReportsAnExistingRootAndLeavesTheFileAlone) {
  WorkspaceEnv env;
  ASSERT_TRUE(init_workspace().created);
  const auto file = env.store() / "workspace.json";
  // This text has none of the usual keys, so a second run that merged in defaults or rewrote the
  // file would show.
  write_file(file, "{\"hand\": \"edited\"}");
  const InitResult again = init_workspace();
  EXPECT_FALSE(again.created);
  EXPECT_EQ(read_file(file), "{\"hand\": \"edited\"}");
}

TEST(WorkspaceInit, AFreshRootKeepsTheGrantsOfAKeptSecureStore) {
  WorkspaceEnv env;
  fs::create_directories(env.store());
  // The store exists before the root does. The result must still say created, since that flag is
  // about the root alone.
  write_file(env.store() / "workspace.json", "{\"granted_folders\": []}");
  EXPECT_TRUE(init_workspace().created);
  EXPECT_EQ(read_file(env.store() / "workspace.json"), "{\"granted_folders\": []}");
}

TEST(WorkspaceInit, PutsTheSecureStoreWhereTheVariableSays) {
  struct Case {
    const char* label;
    std::string variable;
    fs::path root;
    fs::path store;
  };
  // The environment comes before the table because the expected paths are built from its folders.
  WorkspaceEnv env;
  const Case cases[] = {
      {"absolute", (env.outside() / "Data" / "AI").native(), env.outside() / "Data" / "AI",
       env.outside() / "Data" / "AI" / ".config"},
      {"relative", "Projects/AI", env.home() / "Projects" / "AI",
       env.home() / "Projects" / "AI" / ".config"},
  };
  for (const auto& c : cases) {
    env.set_workspace_dir(c.variable);
    const InitResult result = init_workspace();
    EXPECT_TRUE(result.created) << c.label;
    EXPECT_EQ(result.root_path, c.root.native()) << c.label;
    EXPECT_TRUE(fs::is_regular_file(c.store / "workspace.json")) << c.label;
    // The default store must stay without a settings file in both rounds, which shows that the
    // file moved with the variable and was not written twice.
    EXPECT_FALSE(fs::exists(env.store() / "workspace.json")) << c.label;
  }
}

TEST(WorkspaceInit, AnEmptyVariableMakesTheHomeTheRootWithoutWritingSettings) {
  WorkspaceEnv env;
  env.set_workspace_dir("");
  const InitResult result = init_workspace();
  EXPECT_FALSE(result.created);  // the home folder already existed
  EXPECT_EQ(result.root_path, env.home().native() + "/");
  EXPECT_TRUE(fs::is_directory(env.home() / "workspace" / "knowledge"));
  EXPECT_TRUE(fs::is_directory(env.home() / ".access"));
  // For an empty variable secure_store_dir() names this very folder, yet no settings file appears
  // in it.
  EXPECT_FALSE(fs::exists(env.home() / ".config" / "workspace.json"));
}

TEST(WorkspaceInit, APlainFileNamedWorkspaceStopsOnlyTheWorkspaceFolders) {
  WorkspaceEnv env;
  fs::create_directories(env.root());
  // The file takes the name the workspace folder needs, so knowledge and skills cannot be made
  // below it. The other two folders must still appear.
  write_file(env.root() / "workspace", "not a folder");
  const InitResult result = init_workspace();
  EXPECT_FALSE(result.created);
  EXPECT_TRUE(fs::is_directory(env.root() / ".config"));
  EXPECT_TRUE(fs::is_directory(env.root() / ".access"));
  const WorkspaceInfo info = get_workspace_info();
  EXPECT_TRUE(info.exists);
  // The plain file holds 12 bytes, but it is not a folder to measure, so the size stays 0.
  EXPECT_EQ(info.storage_bytes, 0u);
}

TEST(WorkspaceInfoFacts, ReportTheRootTheGrantsAndTheSizeOfTheWorkspaceFolder) {
  WorkspaceEnv env;
  EXPECT_FALSE(get_workspace_info().exists);
  init_workspace();
  write_file(env.root() / "workspace" / "knowledge" / "a.md", std::string(100, 'a'));
  write_file(env.root() / "workspace" / "skills" / "b.md", std::string(23, 'b'));
  // These 1000 bytes lie under the root but beside the workspace folder, so the total stays 100 +
  // 23 = 123.
  write_file(env.root() / ".config" / "outside-the-workspace-folder", std::string(1000, 'c'));
  const WorkspaceInfo info = get_workspace_info();
  EXPECT_TRUE(info.exists);
  EXPECT_EQ(info.root_path, env.root().native());
  EXPECT_EQ(info.workspace_path, (env.root() / "workspace").native());
  EXPECT_TRUE(info.granted_folders.empty());
  EXPECT_EQ(info.storage_bytes, 123u);
}

TEST(WorkspaceDirSize, CountsALinkByItsOwnSizeAndNeverFollowsIt) {
  WorkspaceEnv env;
  const auto folder = env.base() / "measured";
  fs::create_directories(folder / "sub" / "deeper");
  write_file(folder / "sub" / "deeper" / "f", std::string(10, 'x'));
  write_file(env.outside() / "big", std::string(1'000'000, 'x'));
  const std::string target = env.outside().native();
  // A symbolic link's own size is the length of its target text. Following this one would add the
  // million bytes of the big file, and following the next one would lead back into the measured
  // folder.
  fs::create_directory_symlink(env.outside(), folder / "sub" / "to-big");
  fs::create_directory_symlink(folder, folder / "loop");
  const std::string back_target = folder.native();
  EXPECT_EQ(dir_size(folder), 10u + target.size() + back_target.size());
  EXPECT_EQ(dir_size(env.base() / "absent"), 0u);
}

TEST(WorkspaceResults, WriteTheirKeysInDeclaredOrder) {
  const InitResult init{.created = true, .root_path = "/home/u/VeziRA"};
  // ordered_json keeps the order of insertion, while the plain json type sorts keys and would put
  // exists first in the second check.
  EXPECT_EQ(nlohmann::ordered_json(init).dump(),
            R"({"created":true,"root_path":"/home/u/VeziRA"})");
  const WorkspaceInfo info{.root_path = "/r",
                           .workspace_path = "/r/workspace",
                           .exists = true,
                           .granted_folders = {{.path = "/d", .label = "D", .granted_at = "5"}},
                           .storage_bytes = 7};
  EXPECT_EQ(nlohmann::ordered_json(info).dump(),
            R"({"root_path":"/r","workspace_path":"/r/workspace","exists":true,)"
            R"("granted_folders":[{"path":"/d","label":"D","granted_at":"5"}],"storage_bytes":7})");
}

}  // namespace
}  // namespace olvy_os::workspace
