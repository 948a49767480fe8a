/*
 * Checks how folders outside the workspace are granted, listed and revoked, and what a grant opens
 * to the path checks. A grant appears as a record in workspace.json and, if the name is free, as a
 * link under .access in the root. Some refusals answer with the unchanged list and others with an
 * error, and both leave the stored file as it was. The fixture sets up a workspace with several
 * outside folders before each of its tests.
 */
#include "workspace/grants.hpp"

#include <latch>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "workspace/access.hpp"
#include "workspace/root.hpp"
#include "workspace_env.hpp"

namespace olvy_os::workspace {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::write_file;
using testing::WorkspaceEnv;
namespace fs = std::filesystem;
using namespace std::chrono;

// 31 January 2025, 08:05:09 UTC, is 1738310709 seconds after the Unix epoch, the text the first
// test expects in granted_at.
const system_clock::time_point fixed_time = sys_days{2025y / January / 31} + 8h + 5min + 9s;

class FolderGrants : public ::testing::Test {
 protected:
  // The workspace comes first, as it brings the settings file that some tests read before any
  // grant. Docs2 shares a text prefix with Docs, while a/Docs and b/Docs share the last name,
  // which is also the name of their link.
  void SetUp() override {
    init_workspace();
    for (const char* folder : {"Docs", "Docs2", "a/Docs", "b/Docs", "Photos"}) {
      fs::create_directories(env.outside() / folder);
    }
  }

  std::string outside(const char* name) const { return (env.outside() / name).native(); }
  std::string settings() const { return read_file(env.store() / "workspace.json"); }
  fs::path link(const char* name) const { return env.root() / ".access" / name; }

  // Reads the list back from the store and not from the answer of a grant, so it shows what was
  // really saved.
  std::vector<std::string> stored_paths() const {
    std::vector<std::string> paths;
    for (const auto& grant : load_granted_folders()) paths.push_back(grant.path);
    return paths;
  }

  WorkspaceEnv env;
};

// Follows one grant through its answer, its record, its link and both path checks. new.txt does
// not exist, so a path yet to be made is also accepted, and Docs2 stays closed although its text
// begins with Docs.
TEST_F(FolderGrants, AGrantIsStoredLinkedAndMakesItsFolderAccessible) {
  auto granted = grant_folder_access(outside("Docs"), "My docs", fixed_time);
  ASSERT_TRUE(granted.has_value()) << granted.error();
  const std::vector<GrantedFolder> expected{{outside("Docs"), "My docs", "1738310709"}};
  EXPECT_EQ(*granted, expected);
  EXPECT_EQ(load_granted_folders(), expected);
  EXPECT_EQ(fs::read_symlink(link("Docs")), env.outside() / "Docs");
  EXPECT_TRUE(is_path_accessible_canonical(env.outside() / "Docs"));
  EXPECT_TRUE(is_path_accessible(outside("Docs") + "/new.txt"));
  EXPECT_FALSE(is_path_accessible(outside("Docs2")));

  // The creation time is not known beforehand, so it is taken from the file and put into the
  // expected text. The rest must match byte for byte: sorted keys, two-space indents and no final
  // line break.
  const auto stored = nlohmann::json::parse(settings());
  const std::string created_at = stored.at("created_at").get<std::string>();
  EXPECT_EQ(settings(),
            "{\n  \"created_at\": \"" + created_at +
                "\",\n  \"granted_folders\": [\n    {\n      \"granted_at\": \"1738310709\",\n"
                "      \"label\": \"My docs\",\n      \"path\": \"" +
                outside("Docs") + "\"\n    }\n  ],\n  \"version\": \"1.0.0\"\n}");
}

// These refusals are successes that carry the list as it stands, so a caller has to look at the
// list to learn whether the folder was added. Photos is granted first to give that list one known
// entry.
TEST_F(FolderGrants, RefusedGrantsAnswerTheStoredListAndStoreNothing) {
  ASSERT_TRUE(grant_folder_access(outside("Photos"), "Photos"));
  const std::string before = settings();
  struct Case {
    const char* label;
    std::string path;
  };
  const Case cases[] = {
      {"a credential fragment", outside("Backups.SSH-old")},
      {"inside the root", (env.root() / "workspace" / "knowledge").native()},
      {"the root itself", env.root().native()},
      {"a duplicate of the same text", outside("Photos")},
  };
  for (const auto& c : cases) {
    auto answer = grant_folder_access(c.path, "x");
    ASSERT_TRUE(answer.has_value()) << c.label;
    // The size must be asserted before front is called, which is undefined on an empty list.
    ASSERT_EQ(answer->size(), 1u) << c.label;
    EXPECT_EQ(answer->front().path, outside("Photos")) << c.label;
    EXPECT_EQ(settings(), before) << c.label;
  }
}

// Grants are matched by their text, so one folder can have two records. Revoking must remove the
// record with the slash and leave the other.
TEST_F(FolderGrants, TextsThatDifferOnlyByATrailingSlashAreTwoGrants) {
  ASSERT_TRUE(grant_folder_access(outside("Docs"), "Docs"));
  ASSERT_TRUE(grant_folder_access(outside("Docs") + "/", "Docs"));
  EXPECT_EQ(stored_paths(), (std::vector<std::string>{outside("Docs"), outside("Docs") + "/"}));
  auto left = revoke_folder_access(outside("Docs") + "/");
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(stored_paths(), std::vector<std::string>{outside("Docs")});
  EXPECT_EQ(left->size(), 1u);
  // The link was made for the first text and still serves it.
  EXPECT_TRUE(fs::is_symlink(link("Docs")));
}

// Both folders end in Docs and compete for one link name: the first grant takes it, and the second
// leaves it alone. Revoking b/Docs therefore has to compare the link's target; going by name, it
// would remove the link of a/Docs.
TEST_F(FolderGrants, RevokingRemovesOnlyTheLinkThatPointsAtTheRevokedFolder) {
  ASSERT_TRUE(grant_folder_access(outside("a/Docs"), "first"));
  ASSERT_TRUE(grant_folder_access(outside("b/Docs"), "second"));
  EXPECT_EQ(fs::read_symlink(link("Docs")), env.outside() / "a/Docs");

  ASSERT_TRUE(revoke_folder_access(outside("b/Docs")));
  EXPECT_EQ(stored_paths(), std::vector<std::string>{outside("a/Docs")});
  EXPECT_EQ(fs::read_symlink(link("Docs")), env.outside() / "a/Docs");

  auto left = revoke_folder_access(outside("a/Docs"));
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(left->empty());
  // symlink_status looks at the link itself. A plain exists would follow it and report a dangling
  // link as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link("Docs"))));
  EXPECT_FALSE(is_path_accessible_canonical(env.outside() / "a/Docs"));
}

// The same few places are reached through doubled slashes, dots, trailing slashes and links.
// Comparing texts would miss cases such as /etc/.., which is the root, and home-link, which is the
// home folder, so the path has to be resolved first.
TEST_F(FolderGrants, TheWholeDiskTheSystemsFoldersTheHomeFolderAndWhatHoldsItAreNeverGranted) {
  ASSERT_TRUE(grant_folder_access(outside("Photos"), "Photos"));
  const std::string before = settings();
  fs::create_directory_symlink("/", env.outside() / "disk");
  fs::create_directory_symlink(env.home(), env.outside() / "home-link");
  const std::string home = env.home().native();
  const std::string paths[] = {
      "/",
      "//",
      "/.",
      "/etc/..",
      home,
      home + "/",
      home + "/VeziRA/..",
      outside("disk"),
      outside("home-link"),
      // Above the home folder, and the folders right below the disk's root.
      env.base().native(),
      env.base().parent_path().native(),
      "/home",
      "/etc",
      "/usr",
      "/tmp",
      "/var/",
  };
  for (const auto& path : paths) {
    auto granted = grant_folder_access(path, "Everything");
    ASSERT_FALSE(granted.has_value()) << path;
    EXPECT_EQ(granted.error(),
              "That path is outside the folders you granted and could not be resolved.")
        << path;
  }
  EXPECT_EQ(settings(), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link("folder"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link("disk"))));
  // The refused grants have neither closed the earlier Photos grant nor opened anything on the
  // system disk.
  EXPECT_TRUE(is_path_accessible_canonical(env.outside() / "Photos"));
  EXPECT_FALSE(is_path_accessible_canonical("/etc/passwd"));
  // A folder deeper down, beside the home folder, is the user's to grant.
  fs::create_directories(env.outside() / "Projects");
  EXPECT_TRUE(grant_folder_access(outside("Projects"), "Projects"));
}

// Refusing at grant time is not enough, because the file can hold such a record anyway. The path
// checks must disregard it themselves, while load_granted_folders still lists it.
TEST_F(FolderGrants, AStoredGrantOfTheWholeDiskOrTheHomeFolderOpensNothing) {
  // Stored by hand or by an earlier version that let such grants through.
  for (const std::string& path :
       {std::string("/"), env.home().native(), env.base().native(), std::string("/etc")}) {
    nlohmann::json stored = nlohmann::json::parse(settings());
    stored["granted_folders"] = {{{"granted_at", "1"}, {"label", "all"}, {"path", path}}};
    write_file(env.store() / "workspace.json", stored.dump());
    // Proves that the record was loaded, so the closed paths below cannot be put down to a record
    // that failed to parse.
    ASSERT_EQ(stored_paths(), std::vector<std::string>{path});
    EXPECT_FALSE(is_path_accessible_canonical("/etc/passwd")) << path;
    EXPECT_FALSE(is_path_accessible_canonical(env.outside() / "Docs")) << path;
    EXPECT_FALSE(is_path_accessible(outside("Docs"))) << path;
    // The workspace itself stays open.
    EXPECT_TRUE(is_path_accessible_canonical(env.root())) << path;
  }
}

// Without a file, a revocation succeeds with an empty list and writes nothing. A grant builds the
// whole file, including version and created_at.
TEST_F(FolderGrants, AMissingSettingsFileIsCreatedByTheFirstGrant) {
  fs::remove(env.store() / "workspace.json");
  auto revoked = revoke_folder_access(outside("Docs"));
  ASSERT_TRUE(revoked.has_value());
  EXPECT_TRUE(revoked->empty());
  EXPECT_FALSE(fs::exists(env.store() / "workspace.json"));

  ASSERT_TRUE(grant_folder_access(outside("Docs"), "Docs"));
  const auto stored = nlohmann::json::parse(settings());
  EXPECT_EQ(stored.at("version"), "1.0.0");
  EXPECT_TRUE(stored.contains("created_at"));
  EXPECT_EQ(stored_paths(), std::vector<std::string>{outside("Docs")});
}

// Damaged settings load as an empty list, but a grant or revocation must not take that for the
// truth and write it back, or the old content would be lost. Each case therefore compares the
// file's text after both calls.
TEST_F(FolderGrants, AnUnreadableOrMalformedFileIsNeverOverwritten) {
  struct Case {
    const char* label;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"not JSON", "{\"granted_folders\": [", "is not valid JSON"},
      {"an array at the top", "[1, 2]", "does not hold a JSON object"},
      {"a list that is not a list", "{\"granted_folders\": {}}", "not a list of folder records"},
      {"an entry without a label",
       "{\"granted_folders\": [{\"path\": \"/x\", \"granted_at\": \"1\"}]}",
       "not a list of folder records"},
      {"an entry with a numeric time",
       "{\"granted_folders\": [{\"path\": \"/x\", \"label\": \"x\", \"granted_at\": 1}]}",
       "not a list of folder records"},
  };
  for (const auto& c : cases) {
    write_file(env.store() / "workspace.json", c.content);
    EXPECT_TRUE(load_granted_folders().empty()) << c.label;
    auto granted = grant_folder_access(outside("Docs"), "Docs");
    ASSERT_FALSE(granted.has_value()) << c.label;
    // The sentence opens with the action that failed and goes on with a reason that depends on the
    // damage, so the two parts are checked separately.
    EXPECT_TRUE(granted.error().starts_with("The folder grant was not saved. ")) << granted.error();
    EXPECT_NE(granted.error().find(c.reason), std::string::npos)
        << c.label << ": " << granted.error();
    auto revoked = revoke_folder_access("/x");
    ASSERT_FALSE(revoked.has_value()) << c.label;
    EXPECT_TRUE(revoked.error().starts_with("The folder revocation was not saved. "))
        << revoked.error();
    EXPECT_EQ(settings(), c.content) << c.label;
    // A link without a saved record would show a folder that nobody granted, so none may be left
    // behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link("Docs")))) << c.label;
  }

  fs::remove(env.store() / "workspace.json");
  // A folder in the file's place makes the read itself fail, whereas the contents above could be
  // read but not used. The file has to be removed first, since a folder cannot be created over it.
  fs::create_directories(env.store() / "workspace.json");
  auto granted = grant_folder_access(outside("Docs"), "Docs");
  ASSERT_FALSE(granted.has_value());
  EXPECT_NE(granted.error().find("could not be read (Is a directory)"), std::string::npos)
      << granted.error();
}

TEST_F(FolderGrants, AGrantThatCouldNotBeSavedIsAnsweredWithAnError) {
  // The configuration folder is a plain file, so the store cannot be made.
  write_file(env.base() / "config-file", "x");
  env.set_config((env.base() / "config-file").native());
  auto granted = grant_folder_access(outside("Docs"), "Docs");
  ASSERT_FALSE(granted.has_value());
  EXPECT_TRUE(granted.error().starts_with("The folder grant was not saved. ")) << granted.error();
  EXPECT_EQ(granted.error().find(env.base().native()), std::string::npos)
      << "no private folder in the sentence";
  // No part of the unsaved grant may remain: no record, no link and no access.
  EXPECT_TRUE(load_granted_folders().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link("Docs"))));
  EXPECT_FALSE(is_path_accessible_canonical(env.outside() / "Docs"));
}

// Each grant or revocation rewrites the file, so keys it does not know have to be carried over,
// both extra at the top and note inside the record for /x. The new grant comes after that record,
// which stays at index 0.
TEST_F(FolderGrants, KeysBesideTheListAndInsideEntriesSurviveARewrite) {
  write_file(
      env.store() / "workspace.json",
      R"({"created_at": "5", "extra": {"keep": true}, "granted_folders": [)"
      R"({"path": "/x", "label": "x", "granted_at": "1", "note": "hand"}], "version": "1.0.0"})");
  ASSERT_TRUE(grant_folder_access(outside("Docs"), "Docs"));
  auto stored = nlohmann::json::parse(settings());
  EXPECT_EQ(stored.at("extra"), nlohmann::json({{"keep", true}}));
  EXPECT_EQ(stored.at("created_at"), "5");
  EXPECT_EQ(stored.at("granted_folders").at(0).at("note"), "hand");
  ASSERT_TRUE(revoke_folder_access(outside("Docs")));
  stored = nlohmann::json::parse(settings());
  EXPECT_EQ(stored.at("granted_folders").at(0).at("note"), "hand");
  EXPECT_EQ(stored.at("granted_folders").size(), 1u);
}

// A lone null counts as empty settings, unlike an array at the top, which is refused with an
// error.
TEST_F(FolderGrants, ATopLevelNullBecomesAnObjectHoldingTheList) {
  write_file(env.store() / "workspace.json", "null");
  ASSERT_TRUE(grant_folder_access(outside("Docs"), "Docs"));
  EXPECT_EQ(stored_paths(), std::vector<std::string>{outside("Docs")});
}

// A grant reads the list, adds its record and writes the list back. If two threads could start
// from the same list, the later write would drop the earlier folder. The latch releases all eight
// threads together to provoke this.
TEST_F(FolderGrants, ConcurrentGrantsOfDifferentFoldersAllSurvive) {
  constexpr int threads = 8;
  std::vector<std::string> folders;
  for (int i = 0; i < threads; ++i) {
    folders.push_back((env.outside() / ("folder-" + std::to_string(i))).native());
    fs::create_directories(folders.back());
  }
  for (int round = 0; round < 5; ++round) {
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
      workers.emplace_back([&, i] {
        start.arrive_and_wait();
        auto granted = grant_folder_access(folders[i], "folder");
        EXPECT_TRUE(granted.has_value());
      });
    }
    for (auto& worker : workers) worker.join();
    const auto stored = stored_paths();
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()),
              std::set<std::string>(folders.begin(), folders.end()))
        << "round " << round;
    // A set hides duplicates, so the count is compared too, in case a folder was stored twice.
    EXPECT_EQ(stored.size(), folders.size()) << "round " << round;
    // Emptying the list lets the next round start afresh; a folder still granted would be refused
    // as a duplicate and test nothing.
    for (const auto& folder : folders) ASSERT_TRUE(revoke_folder_access(folder));
  }
}

// ordered_json keeps the order in which the conversion adds its keys, while plain json sorts them
// by name. Answers therefore begin with path and the stored file with granted_at.
TEST(GrantedFolderRecords, AnswerInDeclaredOrderAndStoreInSortedOrder) {
  const GrantedFolder folder{.path = "/p", .label = "L", .granted_at = "9"};
  EXPECT_EQ(nlohmann::ordered_json(folder).dump(), R"({"path":"/p","label":"L","granted_at":"9"})");
  EXPECT_EQ(nlohmann::json(folder).dump(), R"({"granted_at":"9","label":"L","path":"/p"})");
}

}  // namespace
}  // namespace olvy_os::workspace
