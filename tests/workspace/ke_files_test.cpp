/*
 * Checks how entries are kept as Markdown files and how the id index and the watcher follow each
 * change. The calls work on a KeDisk, which joins the knowledge folder, the index, the watcher and
 * a clock. A write turns a title into a file name and puts front matter before the content; a read
 * takes the front matter and the linked block off again. Paths that the host writes, moves or
 * deletes are cooled, so that the watcher does not report the host's own work as outside changes.
 */
#include "workspace/ke_files.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ke_rig.hpp"
#include "platform/clock.hpp"
#include "real_yaml.hpp"
#include "workspace/front_matter.hpp"
#include "workspace/ke_names.hpp"
#include "workspace/watcher.hpp"

namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using olvy_os::testing::read_file;
using testing::KeRig;
using testing::write_file;

// The read takes the title from the file name, so "Q3: plan/draft" comes back as "Q3- plan-draft".
// The wikilinks go into the block at the end, which the read cuts off, so they are missing from
// its result.
TEST(KeFiles, AnEntryRoundTripsByteForByte) {
  KeRig rig;
  auto written = write_ke(rig.disk, "Q3: plan/draft", "Hello", "",
                          R"({"id":"e1","tags":["a","b"],"pinned":true,"created_by":"Scout",)"
                          R"("wikilinks":["X"]})");
  ASSERT_TRUE(written) << written.error();
  const fs::path file = rig.knowledge / "Q3- plan-draft.md";
  EXPECT_EQ(*written, file.native());
  EXPECT_EQ(read_file(file),
            "---\nid: \"e1\"\ntags: [\"a\", \"b\"]\npinned: true\ncreated_by: \"Scout\"\n---\n\n"
            "Hello\n\n---\n\n## Linked\n\n- [[X]]\n");
  EXPECT_TRUE(rig.cooled(file));

  auto read = read_ke(rig.disk, file.native());
  ASSERT_TRUE(read) << read.error();
  // The hash is the SHA-256 of the content alone, here the five bytes of Hello, without front
  // matter or links.
  EXPECT_EQ(read->dump(),
            R"({"content":"Hello","content_hash":)"
            R"("185f8db32271fe25f561a6fc938b2e264306ec304eda518007d1764826381969",)"
            R"("created_by":"Scout","folder_path":"","id":"e1","pinned":true,"tags":["a","b"],)"
            R"("title":"Q3- plan-draft"})");
  EXPECT_EQ(ke_id_by_path(rig.disk, file.native()), "e1");
}

// Missing keys take defaults: an empty id, no tags, not pinned and User as creator. Items of the
// wrong type are dropped, so ["t",2] leaves one tag, and [1,null] leaves no links and no block for
// them.
TEST(KeFiles, FrontMatterDefaultsAndUnparsableJson) {
  struct Case {
    std::string json;
    std::string content;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"{}", "x", "---\nid: \"\"\ntags: []\npinned: false\ncreated_by: \"User\"\n---\n\nx"},
      {R"({"wikilinks":[1,null],"tags":["t",2]})", "x",
       "---\nid: \"\"\ntags: [\"t\"]\npinned: false\ncreated_by: \"User\"\n---\n\nx"},
      {"not json", "body", "---\n---\n\nbody"},
  };
  for (const auto& c : cases) {
    KeRig rig;
    ASSERT_TRUE(write_ke(rig.disk, "T", c.content, "", c.json));
    EXPECT_EQ(read_file(rig.knowledge / "T.md"), c.file) << c.json;
  }
  // Text that is not JSON gives two adjacent dash lines, which the reader does not take for front
  // matter. The id is therefore null, and the dash lines come back as part of the content.
  KeRig rig;
  ASSERT_TRUE(write_ke(rig.disk, "T", "body", "", "not json"));
  auto read = read_ke(rig.disk, (rig.knowledge / "T.md").native());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->at("id"), nullptr);
  EXPECT_EQ(read->at("created_by"), "User");
  EXPECT_EQ(read->at("content"), "---\n---\n\nbody");
}

// Each value is written once and read back twice, by read_ke and by a separate YAML parser. A tag
// such as "x\npinned: true" would add a key of its own to the block if its line break were written
// raw.
TEST(KeFiles, AnyTagAndCreatorTextRoundTripsAndTheBlockIsYaml) {
  struct Case {
    std::string label;
    std::string id;
    std::vector<std::string> tags;
    std::string created_by;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("tag " + std::to_string(i));
  const std::vector<Case> cases = {
      {"comma", "e1", {"a, b", "c"}, "User"},
      {"quotes", "e\"2", {"q\"uote", "'single'", "\"\""}, R"(Ann "the" Admin)"},
      {"backslash", "e3", {"back\\slash", "\\", "end\\"}, "C:\\Users"},
      {"line breaks", "e4", {"x\npinned: true", "cr\rlf", "\n"}, "two\nlines"},
      {"tab", "e5", {"a\tb", "\t"}, "tab\t"},
      {"Unicode separators", "e6", {"ls\u2028ps\u2029", "nel\u0085", "bom\uFEFF"}, "x\u2028"},
      {"controls", "e7", {"nul\0x"s, "\x01\x1F\x7F\u009F"}, "bell\a"},
      {"emoji and scripts", "e8", {"🙂", "語 日本", "ü"}, "Émile 🙂"},
      {"empty and blank", "e9", {"", " ", "  padded  "}, " spaced "},
      {"YAML punctuation",
       "e10",
       {"]", "[x]", "{a: b}", "# not a comment", "- item", "key: v"},
       "&anchor *alias"},
      {"200 tags", "e11", many, "User"},
  };
  // A new rig for each case keeps T.md and its index record from carrying over to the next one.
  for (const auto& c : cases) {
    KeRig rig;
    nlohmann::json fm = {{"id", c.id}, {"tags", c.tags}, {"created_by", c.created_by}};
    auto written = write_ke(rig.disk, "T", "body", "", fm.dump());
    ASSERT_TRUE(written) << c.label << ": " << written.error();

    auto read = read_ke(rig.disk, *written);
    ASSERT_TRUE(read) << c.label << ": " << read.error();
    EXPECT_EQ(read->at("id"), c.id) << c.label;
    EXPECT_EQ(read->at("tags").get<std::vector<std::string>>(), c.tags) << c.label;
    EXPECT_EQ(read->at("created_by"), c.created_by) << c.label;
    EXPECT_EQ(read->at("content"), "body") << c.label;

    const std::string text = read_file(*written);
    const SplitFile split = split_front_matter(text);
    ASSERT_TRUE(split.has_front_matter) << c.label;
    // Four lines whatever the values hold: no value adds a key.
    EXPECT_EQ(std::count(split.block.begin(), split.block.end(), '\n'), 3) << c.label;
    const auto yaml = olvy_os::testing::parse_yaml_mapping(split.block);
    ASSERT_EQ(yaml.error, "") << c.label << "\n" << split.block;
    EXPECT_EQ(yaml.values.size(), 4u) << c.label;
    EXPECT_EQ(yaml.values.at("id").scalar, c.id) << c.label;
    EXPECT_EQ(yaml.values.at("tags").items, c.tags) << c.label;
    EXPECT_EQ(yaml.values.at("pinned").scalar, "false") << c.label;
    EXPECT_EQ(yaml.values.at("created_by").scalar, c.created_by) << c.label;
  }
}

// The writer always uses double quotes, but a person may not: a doubled single quote stands for
// one, so 'h''1' reads as h'1, and bare and quoted tags may be mixed in one list.
TEST(KeFiles, AHandWrittenBlockReadsAsYaml) {
  KeRig rig;
  write_file(rig.knowledge / "hand.md",
             "---\nid: 'h''1'\ntags: [plain, 'single, quoted', \"double\"]\npinned: true\n"
             "created_by: Ann\n---\n\nbody");
  auto read = read_ke(rig.disk, (rig.knowledge / "hand.md").native());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->at("id"), "h'1");
  EXPECT_EQ(read->at("tags").get<std::vector<std::string>>(),
            (std::vector<std::string>{"plain", "single, quoted", "double"}));
  EXPECT_EQ(read->at("created_by"), "Ann");
  EXPECT_EQ(read->at("pinned"), true);
}

TEST(KeFiles, FileNamesFromTitles) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"   ", "Untitled.md"},
      {"???", "Untitled.md"},
      {"--x--", "x.md"},
      {"- x -", " x .md"},
      {"Q3: plan/draft", "Q3- plan-draft.md"},
      {"a\\b*c\"d<e>f|g", "a-b-c-d-e-f-g.md"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(sanitize_filename(title), name) << title;
}

// An empty id is passed over for the x on the next line, and a tags line without brackets is
// ignored. Blanks inside quotes are kept, and the carriage return at the end of a line must not
// hide the closing bracket.
TEST(KeFiles, FrontMatterFieldsAsRead) {
  struct Case {
    std::string block;
    std::vector<std::string> tags;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {"tags: a, b\nid: \"\"\nid: x", {}, "x"},
      {"tags: [\" a \", \"\", b]\r\n", {" a ", "", "b"}, std::nullopt},
      {"  tags: nope\ntags: [c]", {"c"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extract_fm_array(c.block, "tags"), c.tags) << c.block;
    EXPECT_EQ(extract_fm_field(c.block, "id"), c.id) << c.block;
  }
}

// The dash line above the links is cut together with them, and then blank space is trimmed at both
// ends, which leaves just "text". A quoted "true" still counts as pinned, and folder_path is
// relative to the knowledge folder.
TEST(KeFiles, ContentIsCutAtTheLinkedBlockAndTrimmed) {
  KeRig rig;
  write_file(rig.knowledge / "sub" / "n.md",
             "---\nid: n1\npinned: \"true\"\n---\n\n\n  text\n\n\n---\n\n## Linked\n\n- [[A]]\n");
  auto read = read_ke(rig.disk, (rig.knowledge / "sub" / "n.md").native());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->at("content"), "text");
  EXPECT_EQ(read->at("folder_path"), "sub");
  EXPECT_EQ(read->at("pinned"), true);
  // The hash is taken after cutting and trimming, so a change to the links alone does not alter
  // it.
  EXPECT_EQ(read->at("content_hash"), sha256_hex("text"));
  write_file(rig.outside / "o.md", "x");
  // The file exists, so the read is refused for its place outside the knowledge folder and not for
  // being absent.
  EXPECT_FALSE(read_ke(rig.disk, (rig.outside / "o.md").native()));
}

// A single write removes the file that the same id had before, even when the new one lies in
// another folder. The bulk sync only adds, so two records with the id e1 leave two files.
TEST(KeFiles, ANewTitleReplacesTheOldFileButTheBulkSyncKeepsBoth) {
  KeRig rig;
  ASSERT_TRUE(write_ke(rig.disk, "Old", "a", "", R"({"id":"e1"})"));
  ASSERT_TRUE(write_ke(rig.disk, "New", "a", "f", R"({"id":"e1"})"));
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"f/New.md"}));
  EXPECT_TRUE(rig.cooled(rig.knowledge / "Old.md"));

  KeRig bulk;
  auto count = sync_all_kes(
      bulk.disk, R"([{"id":"e1","title":"Old"},{"id":"e1","title":"New","folder_path":"f"},)"
                 R"({"id":"e2","title":"Out","folder_path":"../x"},5])");
  ASSERT_TRUE(count);
  // Counts the files written: Old, New and the bare 5, which has no title and becomes Untitled.md.
  // The record titled Out is skipped because ../x leads outside.
  EXPECT_EQ(*count, 3);
  EXPECT_EQ(bulk.files(), (std::vector<std::string>{"Old.md", "Untitled.md", "f/New.md"}));
  EXPECT_EQ(ke_id_by_path(bulk.disk, (bulk.knowledge / "f" / "New.md").native()), "e1");
  EXPECT_EQ(read_file(bulk.knowledge / "Old.md"),
            "---\nid: \"e1\"\ntags: []\npinned: false\ncreated_by: \"User\"\n---\n\n");
}

// The half second passes on the manual clock, which adds up the sleeps without waiting. Invalid
// JSON is refused without a further sleep, so the total is still 500 ms after the second call.
TEST(KeFiles, TheBulkSyncPausesTheWatcherForHalfASecondAfterwards) {
  KeRig rig;
  EXPECT_EQ(sync_all_kes(rig.disk, "[]"), 0);
  EXPECT_EQ(rig.clock.slept(), 500ms);
  EXPECT_FALSE(rig.watcher.paused());
  auto bad = sync_all_kes(rig.disk, "{");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("Invalid JSON: ")) << bad.error();
  EXPECT_EQ(rig.clock.slept(), 500ms);
}

// The host's clock, read by its writers, with a watcher pass taken at each
// read: on a busy machine the watcher thread may run at any of those moments.
class WatcherPassOnEachRead final : public platform::Clock {
 public:
  WatcherPassOnEachRead(platform::ManualClock& clock, FileEventSource& source, WatcherCore& core)
      : clock_(clock), source_(source), core_(core) {}

  std::chrono::system_clock::time_point system_now() override { return clock_.system_now(); }
  // The pass comes before the time is returned, so the watcher sees the disk as it stands at that
  // moment of the write.
  std::chrono::steady_clock::time_point steady_now() override {
    pass();
    return clock_.steady_now();
  }
  void sleep_for(std::chrono::nanoseconds duration) override { clock_.sleep_for(duration); }

  // Reads the inner clock directly; calling steady_now here would start another pass and recurse
  // without end. Each event the core reports is kept as text for the test to compare.
  void pass() {
    for (auto& event : core_.step(source_, clock_.steady_now())) {
      heard.push_back(event.payload.dump());
    }
  }
  std::vector<std::string> heard;

 private:
  // All three are borrowed, so the clock, source and core have to outlive this object. The test
  // below declares them first.
  platform::ManualClock& clock_;
  FileEventSource& source_;
  WatcherCore& core_;
};

TEST(KeFiles, AWatcherPassInTheMiddleOfAHostWriteHearsNothing) {
  KeRig rig;
  auto source = InotifyEventSource::create();
  ASSERT_TRUE(source.has_value()) << source.error();
  // The watch must stand before the first write, or inotify would have nothing to report and the
  // test would pass without proof.
  ASSERT_TRUE((*source)->watch(rig.knowledge).has_value());
  WatcherCore core(rig.knowledge.native(), (rig.base / "skills").native(), rig.watcher);
  WatcherPassOnEachRead clock(rig.clock, **source, core);
  // Shares the folder, index and watcher state with the rig and replaces only the clock, so each
  // steady time read during a write lets the watcher run.
  const KeDisk disk{
      .knowledge = rig.knowledge, .index = rig.index, .watcher = rig.watcher, .clock = clock};

  // A new file, then the same entry rewritten in place.
  ASSERT_TRUE(write_ke(disk, "Launch plan", "Ship in May.", "", R"({"id":"e1"})"));
  ASSERT_TRUE(write_ke(disk, "Launch plan", "Ship in July.", "", R"({"id":"e1"})"));
  // Quiet for longer than half a second, well inside the echo window.
  for (int i = 0; i < 8; ++i) {
    // Eight steps of 100 ms make 800 ms, so an event held back during the writes has time to come
    // out in one of these passes.
    rig.clock.advance(100ms);
    clock.pass();
  }
  EXPECT_EQ(clock.heard, std::vector<std::string>{}) << ::testing::PrintToString(clock.heard);
}

// Deleting and renaming apply the same name check. Two dots are refused even inside a name such as
// a..b, and so are colons and names that start with either kind of slash.
TEST(KeFiles, FolderNamesAreChecked) {
  KeRig rig;
  write_file(rig.knowledge / "keep.md", "x");
  for (const std::string name : {"a..b", "x:y", "/abs", "\\abs"}) {
    EXPECT_EQ(delete_ke_folder(rig.disk, name), std::unexpected(std::string("Invalid folder name")))
        << name;
    EXPECT_EQ(rename_ke_folder(rig.disk, "ok", name),
              std::unexpected(std::string("Invalid folder name")))
        << name;
  }
  // These names all mean the knowledge folder itself. Deleting it answers with success but must
  // remove nothing, as keep.md shows.
  for (const std::string name : {"", ".", "./."}) {
    EXPECT_TRUE(delete_ke_folder(rig.disk, name)) << name;
  }
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"keep.md"}));
}

TEST(KeFiles, FolderDeletionStaysInsideAndCoolsItsEntries) {
  KeRig rig;
  write_file(rig.outside / "precious.md", "x");
  // The link lies inside the knowledge folder and has a plain name, so the name check lets it
  // pass; only resolving it shows that it leads outside.
  fs::create_directory_symlink(rig.outside, rig.knowledge / "link");
  auto refused = delete_ke_folder(rig.disk, "link");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Path escapes workspace")) << refused.error();
  EXPECT_TRUE(fs::exists(rig.outside / "precious.md"));

  write_file(rig.knowledge / "f" / "a.md", "x");
  write_file(rig.knowledge / "f" / "g" / "b.md", "x");
  ASSERT_TRUE(delete_ke_folder(rig.disk, "f"));
  EXPECT_FALSE(fs::exists(rig.knowledge / "f"));
  // Removing f also removes what lies below it, so the nested entry has to be cooled as well as
  // the direct one.
  EXPECT_TRUE(rig.cooled(rig.knowledge / "f" / "a.md"));
  EXPECT_TRUE(rig.cooled(rig.knowledge / "f" / "g" / "b.md"));
  EXPECT_TRUE(delete_ke_folder(rig.disk, "missing"));
}

TEST(KeFiles, FolderRenameEnsureAndFileMoves) {
  KeRig rig;
  // Renaming a folder that does not exist makes the target, with its parents, and succeeds.
  ASSERT_TRUE(rename_ke_folder(rig.disk, "none", "made/here"));
  EXPECT_TRUE(fs::is_directory(rig.knowledge / "made" / "here"));
  write_file(rig.knowledge / "made" / "here" / "a.md", "x");
  ASSERT_TRUE(rename_ke_folder(rig.disk, "made", "moved"));
  ASSERT_TRUE(ensure_ke_folder(rig.disk, "e/f"));
  ASSERT_TRUE(move_ke(rig.disk, "moved/here/a.md", "e/f/b.md"));
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"e/f/b.md"}));
  // A move changes two places, as one file vanishes and another appears, so both paths are cooled.
  EXPECT_TRUE(rig.cooled(rig.knowledge / "moved" / "here" / "a.md"));
  EXPECT_TRUE(rig.cooled(rig.knowledge / "e" / "f" / "b.md"));
  auto failed = move_ke(rig.disk, "gone.md", "x.md");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Failed to move: "));
  EXPECT_FALSE(ensure_ke_folder(rig.disk, "../out"));
}

// Three outcomes are kept apart: true when a file was deleted, false when there was nothing to
// delete, and an error when the path is there but cannot be deleted as a file, such as a folder.
TEST(KeFiles, DeletionsByIdAndPathAndDuplicates) {
  KeRig rig;
  EXPECT_EQ(delete_ke_file(rig.disk, ""), false);
  EXPECT_EQ(delete_ke_file(rig.disk, "nothing.md"), false);
  EXPECT_EQ(delete_ke_by_id(rig.disk, "unknown"), false);
  ASSERT_TRUE(write_ke(rig.disk, "A", "a", "", R"({"id":"a"})"));
  EXPECT_EQ(delete_ke_by_id(rig.disk, "a"), true);
  EXPECT_EQ(delete_ke_by_id(rig.disk, "a"), false);
  fs::create_directories(rig.knowledge / "dir");
  auto folder = delete_ke_file(rig.disk, "dir");
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().starts_with("Failed to delete: "));
  write_file(rig.knowledge / "B.md", "b");
  EXPECT_EQ(delete_ke_file(rig.disk, "B.md"), true);
  EXPECT_TRUE(rig.cooled(rig.knowledge / "B.md"));

  ASSERT_TRUE(write_ke(rig.disk, "C1", "c", "", R"({"id":"c"})"));
  write_file(rig.knowledge / "C2.md", "c");
  const std::string keep = (rig.knowledge / "C2.md").native();
  // C1.md was written under the id c, so the cleanup removes it and binds c to the kept C2.md,
  // although that file holds no front matter. The second run finds nothing left to remove and
  // answers 0.
  EXPECT_EQ(cleanup_ke_duplicates(rig.disk, "c", keep), 1);
  EXPECT_EQ(cleanup_ke_duplicates(rig.disk, "c", keep), 0);
  EXPECT_EQ(ke_id_by_path(rig.disk, keep), "c");
  EXPECT_EQ(rig.files(), (std::vector<std::string>{"C2.md"}));
  EXPECT_FALSE(cleanup_ke_duplicates(rig.disk, "c", (rig.outside / "x.md").native()));
}

// Just two of the four files are listed: NOTE.MD has its extension in capitals, and plain.md has
// no id. The loop link points back at the knowledge folder, so a scan that followed it would meet
// the same files again under ever longer paths.
TEST(KeFiles, TheStateScanIndexesEntriesAndSurvivesALinkLoop) {
  KeRig rig;
  write_file(rig.knowledge / "a" / "one.md", "---\nid: \"1\"\n---\nbody");
  write_file(rig.knowledge / "two.md", "---\nid: 2\n---\n");
  write_file(rig.knowledge / "NOTE.MD", "---\nid: 3\n---\n");
  write_file(rig.knowledge / "plain.md", "no front matter");
  fs::create_directory_symlink(rig.knowledge, rig.knowledge / "a" / "loop");
  const auto state = ke_disk_state(rig.disk);
  ASSERT_EQ(state.size(), 2u) << state.dump();
  EXPECT_EQ(state.at("1").at("rel_path"), "a/one.md");
  EXPECT_EQ(state.at("1").at("path"), (rig.knowledge / "a" / "one.md").native());
  EXPECT_GT(state.at("2").at("mtime").get<std::int64_t>(), 0);
  // two.md was put on disk by hand and not through write_ke, yet its id can be looked up by path
  // after the scan.
  EXPECT_EQ(ke_id_by_path(rig.disk, (rig.knowledge / "two.md").native()), "2");
}

}  // namespace
}  // namespace olvy_os::workspace
