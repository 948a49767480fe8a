/*
 * These tests check the workspace commands in two ways: by calling the handler functions directly,
 * and by name through a TestHost's command table with JSON arguments. Each test first builds a
 * WorkspaceEnv, which points HOME and XDG_CONFIG_HOME into a temporary folder, so it must exist
 * before any command runs. Direct calls take their context from context_for, and answer_of turns
 * successful results into JSON, so the tests pin the shape of an answer as well as its values.
 */
#include "workspace/commands.hpp"

#include <gtest/gtest.h>

#include "support/test_host.hpp"
#include "workspace_env.hpp"

namespace olvy_os::workspace::commands {
namespace {

using olvy_os::testing::write_file;
using testing::WorkspaceEnv;
namespace fs = std::filesystem;

command::CommandContext context_for(std::string_view name) {
  // Static, so the app behind a returned context outlives the call; the direct handler calls in
  // every test share this one host.
  static olvy_os::testing::TestHost host;
  return command::CommandContext{.app = host.app,
                                 .name = name,
                                 .caller = {.window_label = "main", .origin = "olvy://localhost"}};
}

template <typename T>
nlohmann::ordered_json answer_of(const command::Result<T>& result) {
  EXPECT_TRUE(result.has_value()) << result.error();
  return nlohmann::ordered_json(*result);
}

std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(WorkspaceCommands, InitialiseGrantTestAndRevokeThroughTheHandlers) {
  WorkspaceEnv env;
  const std::string root = env.root().native();
  const std::string docs = (env.outside() / "Docs").native();
  fs::create_directories(docs);

  // Comparing the dumped text pins the key order and the compact form, not just the two values.
  EXPECT_EQ(answer_of(init_workspace(context_for("init_workspace"))).dump(),
            R"({"created":true,"root_path":")" + root + R"("})");
  // Repeating the command succeeds, but reports false because the first call already made the
  // workspace.
  EXPECT_EQ(answer_of(init_workspace(context_for("init_workspace"))).at("created"), false);

  const auto granted =
      answer_of(grant_folder_access(context_for("grant_folder_access"), docs, "Docs"));
  ASSERT_EQ(granted.size(), 1u);
  EXPECT_EQ(keys_of(granted[0]), (std::vector<std::string>{"path", "label", "granted_at"}));
  EXPECT_EQ(granted[0].at("path"), docs);
  EXPECT_EQ(granted[0].at("label"), "Docs");

  // The inner path is never created on disk: a grant covers descendants whether or not they exist.
  EXPECT_EQ(answer_of(is_path_accessible(context_for("is_path_accessible"), docs + "/inner")),
            true);
  // With a grant on ".../Docs", ".../Docs2" shares the text prefix but is a sibling, so a plain
  // prefix comparison would wrongly accept it.
  EXPECT_EQ(answer_of(is_path_accessible(context_for("is_path_accessible"), docs + "2")), false);

  const auto info = answer_of(get_workspace_info(context_for("get_workspace_info")));
  EXPECT_EQ(keys_of(info), (std::vector<std::string>{"root_path", "workspace_path", "exists",
                                                     "granted_folders", "storage_bytes"}));
  EXPECT_EQ(info.at("granted_folders"), granted);

  // Revoking answers the grants that remain, here an empty array rather than null.
  EXPECT_EQ(answer_of(revoke_folder_access(context_for("revoke_folder_access"), docs)),
            nlohmann::ordered_json::array());
  EXPECT_EQ(answer_of(is_path_accessible(context_for("is_path_accessible"), docs + "/inner")),
            false);
}

TEST(WorkspaceCommands, AGrantThatCannotBeStoredAnswersAnErrorSentence) {
  WorkspaceEnv env;
  // WorkspaceEnv creates only the home and outside folders, so the settings folder has to be made
  // before a broken file can be put in it.
  fs::create_directories(env.store());
  write_file(env.store() / "workspace.json", "not json");
  auto granted = grant_folder_access(context_for("grant_folder_access"),
                                     (env.outside() / "Docs").native(), "Docs");
  ASSERT_FALSE(granted.has_value());
  EXPECT_EQ(granted.error(),
            "The folder grant was not saved. The settings file workspace.json is not valid JSON. "
            "Fix or remove that file, then try again.");
}

TEST(WorkspaceCommands, TheWholeDiskAndTheHomeFolderAreRefusedWithTheCardsSentence) {
  WorkspaceEnv env;
  for (const std::string& path : {std::string("/"), env.home().native()}) {
    auto granted = grant_folder_access(context_for("grant_folder_access"), path, "All");
    ASSERT_FALSE(granted.has_value()) << path;
    EXPECT_EQ(granted.error(),
              "That path is outside the folders you granted and could not be resolved.")
        << path;
  }
  // Both refusals must also leave nothing stored; an error alone would not show that.
  EXPECT_TRUE(answer_of(get_workspace_info(context_for("get_workspace_info")))
                  .at("granted_folders")
                  .empty());
  // A stored grant on "/" would have made this path accessible.
  EXPECT_EQ(answer_of(is_path_accessible(context_for("is_path_accessible"), "/etc/passwd")), false);
}

TEST(WorkspaceCommands, EntryFilesThroughTheCommandTable) {
  WorkspaceEnv env;
  olvy_os::testing::TestHost host;
  ASSERT_TRUE(host.call("init_workspace").has_value());
  const fs::path knowledge = env.root() / "workspace" / "knowledge";
  // The colon and the slash in the title each become "-", so "Q3: plan/draft" is stored as "Q3-
  // plan-draft.md", and the slash creates no subfolder. The empty folderPath puts the file
  // directly in the knowledge folder.
  auto written =
      host.call("write_ke_to_disk", {{"title", "Q3: plan/draft"},
                                     {"content", "Hello"},
                                     {"folderPath", ""},
                                     {"frontmatterJson", R"({"id":"e1","tags":["a"]})"}});
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(*written, (knowledge / "Q3- plan-draft.md").native());
  auto read = host.call("read_ke_from_disk", {{"absPath", *written}});
  ASSERT_TRUE(read.has_value()) << read.error();
  // The front matter supplied only id and tags, yet the answer carries the other keys as well.
  EXPECT_EQ(keys_of(*read),
            (std::vector<std::string>{"content", "content_hash", "created_by", "folder_path", "id",
                                      "pinned", "tags", "title"}));
  EXPECT_EQ(host.call("get_ke_id_by_path", {{"absPath", *written}}).value(), "e1");
  // An unknown path is a successful call answering null, not an error.
  EXPECT_EQ(host.call("get_ke_id_by_path", {{"absPath", "/nowhere.md"}}).value(), nullptr);
  EXPECT_EQ(host.call("delete_ke_by_id", {{"keId", "e1"}}).value(), true);
  // A skill with no fields is still written, under the folder name "unknown", and counts as one
  // file.
  EXPECT_EQ(host.call("sync_skill_to_disk", {{"skillJson", "{}"}}).value(), 1);
  EXPECT_TRUE(fs::exists(env.root() / "workspace" / "skills" / "unknown" / "README.md"));
}

TEST(WorkspaceCommands, OpenWorkspaceFolderHandsTheFolderToTheOpener) {
  WorkspaceEnv env;
  olvy_os::testing::TestHost host;
  EXPECT_TRUE(host.call("open_workspace_folder", {{"subfolder", "knowledge/a"}}).has_value());
  // An empty subfolder means the workspace folder itself.
  EXPECT_TRUE(host.call("open_workspace_folder", {{"subfolder", ""}}).has_value());
  EXPECT_EQ(host.call("open_workspace_folder", {{"subfolder", "../x"}}).error(),
            "Invalid folder name");
  // The list holds exactly the two accepted folders in call order, so the refused "../x" never
  // reached the opener.
  EXPECT_EQ(host.shell.opened(),
            (std::vector<std::string>{(env.root() / "workspace" / "knowledge" / "a").native(),
                                      (env.root() / "workspace").native()}));
}

}  // namespace
}  // namespace olvy_os::workspace::commands
