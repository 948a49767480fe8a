/*
 * Runs the skill sync and delete functions against a temporary folder and checks the files they
 * leave behind. Each test builds a Rig, passes its skills folder with JSON text, then compares the
 * return value and the sorted file list or the file texts. The results hold either a value or an
 * error, so a bare truth check asks whether the call succeeded, while a comparison also checks the
 * value inside.
 */
#include "workspace/skill_files.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::read_file;
using olvy_os::testing::TempDir;

struct Rig {
  Rig() {
    fs::create_directories(skills);
    fs::create_directories(outside);
  }
  // Sorting is needed because directory iteration has no fixed order. Folders are listed as well
  // as files, and a linked folder would appear as one entry without its contents.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(skills)) {
      out.push_back(entry.path().lexically_relative(skills));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Members are initialised in this order, and each path is built from the one before it, so dir
  // must stay first.
  TempDir dir;
  fs::path base = fs::canonical(dir.path());
  fs::path skills = base / "skills";
  fs::path outside = base / "outside";
};

TEST(SkillFiles, TheFilesOfOneSkill) {
  struct Case {
    std::string json;
    int count;
    std::vector<std::pair<std::string, std::string>> files;  // path under skills -> text
  };
  // Only the listed files are compared, so a row may list fewer than it counts: the last expects 2
  // and lists one. Two endpoint documents share _endpoints.md and the later text remains. The
  // colon in a title becomes a dash in the file name.
  const std::vector<Case> cases = {
      {"{}", 1, {{"unknown/README.md", "# unknown\n\n\n\n---\n\n## Instructions\n\n\n"}}},
      {R"({"slug":"s","name":"N","description":"D","instructions":"I","tools":[],)"
       R"("documents":[{"title":"E1","content":"one","is_endpoint_doc":true},)"
       R"({"title":"E2","content":"two","is_endpoint_doc":true},{"title":"A: b","content":"c"}]})",
       4,
       {{"s/README.md", "# N\n\nD\n\n---\n\n## Instructions\n\nI\n"},
        {"s/_endpoints.md", "two"},
        {"s/A- b.md", "c"}}},
      {R"({"slug":"t","tools":[{"url_template":"/u"},{"name":"k","description":"d",)"
       R"("http_method":"POST","url_template":"/v"}]})",
       2,
       {{"t/_tools.md",
         "# HTTP Tools — t\n\n## unnamed\n\n\n- **Method:** GET\n- **URL:** /u\n\n---\n\n"
         "## k\nd\n\n- **Method:** POST\n- **URL:** /v\n\n---\n\n"}}},
  };
  for (const auto& c : cases) {
    Rig rig;
    EXPECT_EQ(sync_skill(rig.skills, c.json), c.count) << c.json;
    for (const auto& [path, text] : c.files) EXPECT_EQ(read_file(rig.skills / path), text) << path;
  }
}

TEST(SkillFiles, AResyncRebuildsTheFolder) {
  Rig rig;
  ASSERT_TRUE(sync_skill(rig.skills, R"({"slug":"s","documents":[{"title":"Old"}]})"));
  ASSERT_TRUE(sync_skill(rig.skills, R"({"slug":"s"})"));
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"s", "s/README.md"}));
}

TEST(SkillFiles, TheSlugStaysInsideTheSkillsFolder) {
  Rig rig;
  // This slug would resolve to a sibling of the skills folder, so it is an error. The empty slug
  // and the dot below name the skills folder itself and give a successful 0 or false instead.
  auto escaped = sync_skill(rig.skills, R"({"slug":"../x"})");
  ASSERT_FALSE(escaped);
  EXPECT_FALSE(escaped.error().empty());
  EXPECT_FALSE(delete_skill(rig.skills, "../x"));
  for (const std::string slug : {"", "."}) {
    EXPECT_EQ(sync_skill(rig.skills, R"({"slug":")" + slug + R"("})"), 0);
    EXPECT_EQ(delete_skill(rig.skills, slug), false);
  }
  EXPECT_TRUE(rig.files().empty());
  EXPECT_FALSE(sync_skill(rig.skills, "{"));
  EXPECT_EQ(delete_skill(rig.skills, "none"), false);
  ASSERT_TRUE(sync_skill(rig.skills, R"({"slug":"s"})"));
  EXPECT_EQ(delete_skill(rig.skills, "s"), true);
  EXPECT_TRUE(rig.files().empty());
}

TEST(SkillFiles, TheBulkSyncRemovesSkillsThatAreGoneButNotWhatLinksPointTo) {
  Rig rig;
  for (const std::string slug : {"a", "b", "c"}) fs::create_directories(rig.skills / slug);
  olvy_os::testing::write_file(rig.skills / "loose.md", "x");
  olvy_os::testing::write_file(rig.outside / "keep.md", "x");
  fs::create_directory_symlink(rig.outside, rig.skills / "linked");
  // The escaping slug adds nothing to the count and does not fail the other two. Folder c and the
  // link go, but the loose file stays.
  EXPECT_EQ(sync_all_skills(rig.skills, R"([{"slug":"a"},{"slug":"b"},{"slug":"../x"}])"), 2);
  EXPECT_EQ(rig.files(),
            (std::vector<std::string>{"a", "a/README.md", "b", "b/README.md", "loose.md"}));
  EXPECT_TRUE(fs::exists(rig.outside / "keep.md"));
  EXPECT_EQ(sync_all_skills(rig.skills, "[]"), 0);
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"loose.md"}));
  EXPECT_FALSE(sync_all_skills(rig.skills, "{}"));
}

}  // namespace
}  // namespace olvy_os::workspace
