/*
 * Checks how knowledge entries get their file names and keep them. The first tests turn titles
 * into names and read the copy number back out of a name, first as plain text and then through
 * files on disk. The others put entries with one title in one folder and then rewrite, sync,
 * delete, rename or move them, comparing the path returned, the files present and the id the index
 * gives for a path. Entries are told apart by the id in their front matter, so what happens to one
 * must not touch a file that holds another. Each disk test works in a temporary folder of its own.
 */
#include "workspace/ke_names.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/path_text.hpp"
#include "ke_rig.hpp"
#include "support/temp_dir.hpp"
#include "workspace/ke_files.hpp"

namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using olvy_os::testing::read_file;
using testing::KeRig;
using testing::write_file;

// Counts pieces, not bytes: 84 times a three-byte character gives 252 bytes. Zero times gives an
// empty string.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(KeNames, TitlesBecomeNamesThatFitOnDisk) {
  const std::string kana = "語";  // three bytes in UTF-8
  struct Case {
    std::string label;
    std::string title;
    int copy;
    std::string name;
  };
  // The longest names here are 255 bytes: ".md" takes 3, which leaves 252 for the stem. A copy
  // suffix comes out of the same room, so " 2" leaves 250 letters and " 12" leaves 249. A cut
  // never splits a character: "a" and 83 three-byte characters make 250 bytes, and one more would
  // make 253. The `s` suffix on the first title keeps the NUL and the "x" after it, where a plain
  // literal would end at the NUL.
  const std::vector<Case> cases = {
      {"NUL", "nul\0x"s, 1, "nulx.md"},
      {"line feed", "two\nlines", 1, "twolines.md"},
      {"controls", "\x01tab\there\x7F\u0085\u009F!", 1, "tabhere!.md"},
      {"controls at the ends", "\n  x  \r\n", 1, "x.md"},
      {"only controls", "\x01\x02", 1, "Untitled.md"},
      {"second copy", "Same", 2, "Same 2.md"},
      {"copy of Untitled", "???", 3, "Untitled 3.md"},
      {"ASCII 252", repeat("a", 252), 1, repeat("a", 252) + ".md"},
      {"ASCII 254", repeat("a", 254), 1, repeat("a", 252) + ".md"},
      {"ASCII 255", repeat("a", 255), 1, repeat("a", 252) + ".md"},
      {"ASCII 256", repeat("a", 256), 1, repeat("a", 252) + ".md"},
      {"ASCII 400", repeat("a", 400), 1, repeat("a", 252) + ".md"},
      {"ASCII 400, copy 2", repeat("a", 400), 2, repeat("a", 250) + " 2.md"},
      {"ASCII 400, copy 12", repeat("a", 400), 12, repeat("a", 249) + " 12.md"},
      {"3-byte 252", repeat(kana, 84), 1, repeat(kana, 84) + ".md"},
      {"3-byte 254", "ab" + repeat(kana, 84), 1, "ab" + repeat(kana, 83) + ".md"},
      {"3-byte 255", repeat(kana, 85), 1, repeat(kana, 84) + ".md"},
      {"3-byte 256", "a" + repeat(kana, 85), 1, "a" + repeat(kana, 83) + ".md"},
      {"3-byte 400", "a" + repeat(kana, 133), 1, "a" + repeat(kana, 83) + ".md"},
      {"3-byte 400, copy 2", "a" + repeat(kana, 133), 2, "a" + repeat(kana, 83) + " 2.md"},
  };
  for (const auto& c : cases) {
    const std::string name = ke_file_name(c.title, c.copy);
    EXPECT_EQ(name, c.name) << c.label;
    EXPECT_LE(name.size(), max_file_name_bytes) << c.label;
    EXPECT_TRUE(files::is_valid_utf8(name)) << c.label;
    // The name has to give its copy number back even when the title was cut: 400 letters as copy
    // 12 become 249 letters and " 12", and the full title must still match that.
    EXPECT_EQ(ke_copy_of(c.title, name), c.copy) << c.label;
  }
}

// Takes the same kind of titles through a real write and read, so the file system has to accept
// the names too.
TEST(KeNames, LongAndControlTitlesAreWrittenAndReadBack) {
  struct Case {
    std::string title;
    std::string stem;
  };
  const std::vector<Case> cases = {
      {"nul\0x"s, "nulx"},
      {"new\nline", "newline"},
      {repeat("a", 400), repeat("a", 252)},
      {repeat("語", 133), repeat("語", 84)},
  };
  for (const auto& c : cases) {
    // A new rig for each case starts with an empty folder, so no earlier file can push a title to
    // a higher copy number.
    KeRig rig;
    auto written = write_ke(rig.disk, c.title, "body", "", R"({"id":"e"})");
    ASSERT_TRUE(written) << c.stem << ": " << written.error();
    EXPECT_EQ(*written, (rig.knowledge / (c.stem + ".md")).native());
    auto read = read_ke(rig.disk, *written);
    ASSERT_TRUE(read) << read.error();
    // The title comes back as the stem, without what was stripped or cut: 400 letters return as
    // 252.
    EXPECT_EQ(read->at("title"), c.stem);
  }
}

// The number can only be read together with the title: "Same 2.md" is copy 2 of "Same" but copy 1
// of "Same 2". Each number has one spelling, so " 1" and " 02" do not count, since the first copy
// has no suffix and no zeros are put in front.
TEST(KeNames, TheCopyNumberOfAName) {
  struct Case {
    std::string title;
    std::string name;
    // Empty when the name is not one that this title would be given.
    std::optional<int> copy;
  };
  const std::vector<Case> cases = {
      {"Same", "Same.md", 1},
      {"Same", "Same 2.md", 2},
      {"Same", "Same 10.md", 10},
      {"Same 2", "Same 2.md", 1},
      {"Same 2", "Same 2 2.md", 2},
      {"Same", "Same 1.md", std::nullopt},
      {"Same", "Same 02.md", std::nullopt},
      {"Same", "Same 2.txt", std::nullopt},
      {"Same", "Other 2.md", std::nullopt},
      {"Same", "Same2.md", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ke_copy_of(c.title, c.name), c.copy) << c.name;
}

// Two entries titled "Same" in one folder: "a" holds Same.md, "b" Same 2.md.
struct Pair {
  // The order of the writes decides the names: "a" comes first and takes the plain one. The checks
  // are EXPECT because a constructor cannot use ASSERT, which returns a value-less result from the
  // function.
  Pair() {
    EXPECT_EQ(write_ke(rig.disk, "Same", "first", "", R"({"id":"a"})"), path("Same.md"));
    EXPECT_EQ(write_ke(rig.disk, "Same", "second", "", R"({"id":"b"})"), path("Same 2.md"));
  }
  std::string path(const std::string& relative) const {
    return (rig.knowledge / relative).native();
  }
  KeRig rig;
};

TEST(KeNames, EntriesOfOneTitleNeverShareAFile) {
  Pair pair;
  auto& rig = pair.rig;
  // A space sorts before a dot, so the second copy is listed first.
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"Same 2.md", "Same.md"}));
  EXPECT_EQ(read_ke(rig.disk, pair.path("Same.md"))->at("id"), "a");
  EXPECT_EQ(read_ke(rig.disk, pair.path("Same 2.md"))->at("id"), "b");
  // The watcher maps a removed file to its entry through the index.
  EXPECT_EQ(ke_id_by_path(rig.disk, pair.path("Same.md")), "a");
  EXPECT_EQ(ke_id_by_path(rig.disk, pair.path("Same 2.md")), "b");

  // Rewrites keep each entry's name, in either order, also after a restart.
  ASSERT_EQ(write_ke(rig.disk, "Same", "second, again", "", R"({"id":"b"})"),
            pair.path("Same 2.md"));
  ASSERT_EQ(write_ke(rig.disk, "Same", "first, again", "", R"({"id":"a"})"), pair.path("Same.md"));
  // An empty index over the same folder plays the restart. "b" must still get Same 2.md, so its
  // name cannot depend on what the old index remembered.
  KePathIndex fresh;
  KeDisk restarted{
      .knowledge = rig.knowledge, .index = fresh, .watcher = rig.watcher, .clock = rig.clock};
  EXPECT_EQ(write_ke(restarted, "Same", "second, later", "", R"({"id":"b"})"),
            pair.path("Same 2.md"));
  EXPECT_EQ(read_ke(rig.disk, pair.path("Same.md"))->at("content"), "first, again");

  // A third gets the next free name; the bulk sync keeps names the same way.
  EXPECT_EQ(write_ke(rig.disk, "Same", "third", "", R"({"id":"c"})"), pair.path("Same 3.md"));
  // The list names "c" and "b" before "a", so handing out names in list order would shuffle the
  // files. The three known entries keep theirs, and only "d", which is new, takes the next free
  // number, 4.
  ASSERT_EQ(sync_all_kes(rig.disk, R"([{"id":"c","title":"Same"},{"id":"b","title":"Same"},)"
                                   R"({"id":"a","title":"Same"},{"id":"d","title":"Same"}])"),
            4);
  EXPECT_EQ(rig.files(),
            (std::vector<std::string>{"Same 2.md", "Same 3.md", "Same 4.md", "Same.md"}));
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"a", "Same.md"}, {"b", "Same 2.md"}, {"c", "Same 3.md"}, {"d", "Same 4.md"}}) {
    EXPECT_EQ(ke_id_by_path(rig.disk, pair.path(name)), id) << name;
  }
}

// Runs each action on either entry of a pair. After "a" is deleted, Same.md is free, yet a rewrite
// of "b" must stay in Same 2.md and not move up.
TEST(KeNames, DeletingRenamingOrMovingOneEntryLeavesTheOther) {
  struct Case {
    std::string label;
    std::string actor;
    std::string action;
  };
  const std::vector<Case> cases = {
      {"delete the first", "a", "delete"}, {"delete the second", "b", "delete"},
      {"rename the first", "a", "rename"}, {"rename the second", "b", "rename"},
      {"move the first", "a", "move"},     {"move the second", "b", "move"},
  };
  for (const auto& c : cases) {
    Pair pair;
    auto& rig = pair.rig;
    const bool first = c.actor == "a";
    const std::string other = first ? "b" : "a";
    const std::string own_file = pair.path(first ? "Same.md" : "Same 2.md");
    const std::string other_file = pair.path(first ? "Same 2.md" : "Same.md");
    // Read before the action, so that the comparison afterwards shows a change to even one byte.
    const std::string other_text = read_file(other_file);
    const std::string fm = R"({"id":")" + c.actor + R"("})";
    std::string now_at;
    if (c.action == "delete") {
      EXPECT_TRUE(delete_ke_by_id(rig.disk, c.actor)) << c.label;
    } else if (c.action == "rename") {
      // A failed write becomes an empty path, which fails the next check instead of reading a
      // value that is not there.
      now_at = write_ke(rig.disk, "Renamed", "x", "", fm).value_or("");
      EXPECT_EQ(now_at, pair.path("Renamed.md")) << c.label;
    } else {
      // The number depends on the target folder: nothing in "f" is called Same.md, so "b" loses
      // its " 2" there.
      now_at = write_ke(rig.disk, "Same", "x", "f", fm).value_or("");
      EXPECT_EQ(now_at, pair.path("f/Same.md")) << c.label;
    }
    EXPECT_FALSE(fs::exists(own_file)) << c.label;
    EXPECT_EQ(read_file(other_file), other_text) << c.label;
    EXPECT_EQ(ke_id_by_path(rig.disk, other_file), other) << c.label;
    EXPECT_EQ(ke_id_by_path(rig.disk, own_file), std::nullopt) << c.label;
    // Empty after a delete, which leaves no new place to look up.
    if (!now_at.empty()) {
      EXPECT_EQ(ke_id_by_path(rig.disk, now_at), c.actor) << c.label;
    }
    // The other entry's later rewrite stays in its own file.
    EXPECT_EQ(write_ke(rig.disk, "Same", "later", "", R"({"id":")" + other + R"("})"), other_file)
        << c.label;
  }
}

TEST(KeNames, AFileIsRemovedOnlyForTheEntryItHolds) {
  KeRig rig;
  ASSERT_TRUE(write_ke(rig.disk, "Note", "mine", "", R"({"id":"a"})"));
  const fs::path note = rig.knowledge / "Note.md";
  // The user puts another entry's text in its place.
  write_file(note, "---\nid: \"z\"\n---\n\ntheirs");
  // "a" was written to Note.md, but the file now says "z". The delete must go by the id in the
  // file, report that nothing was deleted and leave it alone.
  EXPECT_FALSE(delete_ke_by_id(rig.disk, "a"));
  EXPECT_TRUE(fs::exists(note));
  // Note.md now counts as taken by "z", so "a" gets a second file beside it.
  ASSERT_TRUE(write_ke(rig.disk, "Note", "mine", "", R"({"id":"a"})"));
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"Note 2.md", "Note.md"}));

  // A move never replaces another entry's file, nor a file without an id.
  write_file(rig.knowledge / "plain.md", "the user's own");
  // One target holds the id "z" and the other has no front matter at all; both must stop the move.
  for (const std::string target : {"Note.md", "plain.md"}) {
    auto moved = move_ke(rig.disk, "Note 2.md", target);
    ASSERT_FALSE(moved) << target;
    EXPECT_TRUE(moved.error().starts_with("Failed to move: ")) << moved.error();
  }
  EXPECT_EQ(read_file(rig.knowledge / "plain.md"), "the user's own");
  // With a free target the same move works, and the index follows the entry to its new path.
  ASSERT_TRUE(move_ke(rig.disk, "Note 2.md", "moved.md"));
  EXPECT_EQ(ke_id_by_path(rig.disk, (rig.knowledge / "moved.md").native()), "a");
}

TEST(KeNames, TheStateScanLeavesOneEntryPerPath) {
  KeRig rig;
  ASSERT_TRUE(write_ke(rig.disk, "One", "x", "", R"({"id":"a-old"})"));
  const fs::path one = rig.knowledge / "One.md";
  // Edited outside the host: the file now holds another entry.
  write_file(one, "---\nid: \"b-new\"\n---\n\nx");
  // Called for what it does to the index; the state it returns is not needed here.
  ke_disk_state(rig.disk);
  EXPECT_EQ(ke_id_by_path(rig.disk, one.native()), "b-new");
  // The path now belongs to "b-new", so deleting the old id finds nothing to remove and must not
  // take the new entry's file with it.
  EXPECT_FALSE(delete_ke_by_id(rig.disk, "a-old"));
  EXPECT_TRUE(fs::exists(one));
}

}  // namespace
}  // namespace olvy_os::workspace
