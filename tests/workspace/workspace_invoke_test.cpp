#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"

// The workspace commands driven as a page would, through olvy-invoke.
namespace olvy_os::workspace {
namespace {

using nlohmann::json;
using olvy_os::testing::TempDir;

// olvy-invoke after set-up, fed by the shell commands `feed`. The feed waits
// for what the program shows with `seen TEXT "$LOG"` (its log) or
// `seen TEXT "$OUT"` (its answers and events so far), or for its first N
// answers with `answered N`, up to a minute each.
olvy_os::testing::ToolRun run_fed(const std::string& feed, const std::filesystem::path& home) {
  const std::string seen =
      "seen() { for i in $(seq 600); do grep -q \"$1\" \"$2\" 2>/dev/null && return; sleep 0.1;"
      " done; echo \"gave up waiting for $1\" >&2; }; "
      "answered() { for i in $(seq 600); do"
      " [ \"$(grep -cv '\"event\"' \"$OUT\" 2>/dev/null)\" -ge \"$1\" ] && return; sleep 0.1;"
      " done; echo \"gave up waiting for answer $1\" >&2; }; ";
  return olvy_os::testing::run_tool(
      "/bin/bash",
      {"-c", "set -o pipefail; (" + seen + feed +
                 ") | \"$INVOKE\" --setup --timeout 90 2>\"$LOG\" | tee \"$OUT\"; status=$?;"
                 " cat \"$LOG\" >&2; exit $status"},
      "",
      {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
       "-OLVY_WORKSPACE_DIR", "LOG=" + (home / "invoke.log").string(),
       "OUT=" + (home / "invoke.out").string(),
       "INVOKE=" + olvy_os::testing::built_program("tools/olvy-invoke")});
}

// The feed's first step: the watcher runs (an edit before it would be lost).
constexpr std::string_view watcher_started = "seen 'File watcher started' \"$LOG\";";

TEST(WorkspaceThroughInvoke, InitialisesGrantsTestsAndRevokes) {
  TempDir home;
  std::filesystem::create_directories(home / "Projects" / "site");
  std::filesystem::create_directories(home / "Projects-old");
  const std::string inside = (home / "Projects" / "site").string();
  const std::string sibling = (home / "Projects-old").string();
  const std::string granted = (home / "Projects").string();
  std::string script;
  for (const json& line : {
           json{{"cmd", "init_workspace"}},
           json{{"cmd", "grant_folder_access"},
                {"args", {{"path", granted}, {"label", "Projects"}}}},
           json{{"cmd", "is_path_accessible"}, {"args", {{"path", inside}}}},
           json{{"cmd", "is_path_accessible"}, {"args", {{"path", sibling}}}},
           json{{"cmd", "revoke_folder_access"}, {"args", {{"path", granted}}}},
           json{{"cmd", "is_path_accessible"}, {"args", {{"path", inside}}}},
       }) {
    script += line.dump() + "\n";
  }
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
       "-OLVY_WORKSPACE_DIR"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  ASSERT_EQ(run.lines.size(), 6u) << run.out;
  std::vector<json> answers;
  for (const auto& line : run.lines) answers.push_back(json::parse(line));

  EXPECT_TRUE(answers[0]["ok"]["created"].get<bool>()) << run.lines[0];
  EXPECT_EQ(answers[0]["ok"]["root_path"], (home / "VeziRA").string());
  EXPECT_TRUE(std::filesystem::is_directory(home / "VeziRA" / "workspace"));
  EXPECT_TRUE(std::filesystem::exists(home / ".config" / "VeziRA" / "workspace.json"));
  ASSERT_TRUE(answers[1].contains("ok")) << run.lines[1];
  EXPECT_EQ(answers[1]["ok"][0]["path"], granted);
  EXPECT_EQ(answers[2]["ok"], true);
  EXPECT_EQ(answers[3]["ok"], false) << "a sibling sharing the prefix is outside the grant";
  EXPECT_EQ(answers[4]["ok"], json::array());
  EXPECT_EQ(answers[5]["ok"], false);
}

TEST(WorkspaceThroughInvoke, SeveralProcessesGrantingAtOnceLoseNoGrant) {
  TempDir home;
  constexpr int processes = 8;
  constexpr int grants_each = 10;
  std::set<std::string> granted;
  std::vector<std::string> scripts;
  for (int p = 0; p < processes; ++p) {
    std::string script;
    for (int g = 0; g < grants_each; ++g) {
      const std::string path =
          (home / fmt::format("outside-{}", p) / fmt::format("folder-{}", g)).string();
      granted.insert(path);
      script +=
          json{{"cmd", "grant_folder_access"}, {"args", {{"path", path}, {"label", "f"}}}}.dump() +
          "\n";
    }
    scripts.push_back(std::move(script));
  }
  const std::vector<std::string> env = {"HOME=" + home.path().string(),
                                        "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                        "-OLVY_WORKSPACE_DIR"};
  std::vector<std::future<olvy_os::testing::ToolRun>> runs;
  for (const auto& script : scripts) {
    runs.push_back(std::async(std::launch::async, [&, script] {
      return olvy_os::testing::run_tool(olvy_os::testing::built_program("tools/olvy-invoke"), {},
                                        script, env);
    }));
  }
  for (auto& run : runs) {
    const auto done = run.get();
    ASSERT_EQ(done.exit_code, 0) << done.out;
    for (const auto& line : done.lines) EXPECT_TRUE(json::parse(line).contains("ok")) << line;
  }

  auto listed = olvy_os::testing::run_tool(olvy_os::testing::built_program("tools/olvy-invoke"), {},
                                           json{{"cmd", "get_workspace_info"}}.dump() + "\n", env);
  ASSERT_EQ(listed.exit_code, 0) << listed.out;
  ASSERT_EQ(listed.lines.size(), 1u) << listed.out;
  const json info = json::parse(listed.lines[0]);
  std::set<std::string> stored;
  for (const auto& grant : info["ok"]["granted_folders"]) {
    stored.insert(grant["path"].get<std::string>());
  }
  EXPECT_EQ(stored, granted);
}

// The watcher runs once set-up has run: a note written meanwhile is one event,
// and nothing comes while the interface has paused it. The writes come from a
// shell that feeds the program's input between them, each once the program
// has shown what it waits for: the watcher's start in its log, the event, the
// pause's answer. Only the last pause, which shows that nothing comes, is timed.
TEST(WorkspaceThroughInvoke, SetUpStartsTheWatcherAndThePauseHoldsItBack) {
  TempDir home;
  const std::string knowledge = (home / "VeziRA" / "workspace" / "knowledge").string();
  const std::string feed = std::string(watcher_started) + " printf '# Plan' > \"" + knowledge +
                           "/Plan.md\";" +
                           " seen ke_file_changed \"$OUT\";"
                           " echo '{\"cmd\":\"set_watcher_paused\",\"args\":{\"paused\":true}}';"
                           " seen set_watcher_paused \"$OUT\"; printf '# Later' > \"" +
                           knowledge + "/Later.md\"; sleep 2";
  auto run = run_fed(feed, home.path());
  ASSERT_EQ(run.exit_code, 0) << run.out;
  std::vector<json> events;
  bool paused = false;
  for (const auto& line : run.lines) {
    json parsed = json::parse(line);
    if (parsed.contains("event")) events.push_back(parsed);
    if (parsed.value("cmd", "") == "set_watcher_paused") {
      EXPECT_EQ(parsed["ok"], nullptr) << line;
      paused = true;
    }
  }
  EXPECT_TRUE(paused) << run.out;
  ASSERT_EQ(events.size(), 1u) << run.out;
  EXPECT_EQ(events[0]["event"], "ke_file_changed");
  EXPECT_EQ(
      events[0]["payload"],
      json({{"abs_path", knowledge + "/Plan.md"}, {"action", "modified"}, {"path", "Plan.md"}}));
}

// The host's own entry writes, reads, deletions and folder removal are not
// reported back; skill files are.
TEST(WorkspaceThroughInvoke, EntryFilesAreNotEchoedButSkillFilesAre) {
  TempDir home;
  const std::filesystem::path base = std::filesystem::canonical(home.path());
  const std::string knowledge = (base / "VeziRA" / "workspace" / "knowledge").string();
  std::string feed(watcher_started);
  int fed = 0;
  for (const json& line : {
           json{{"cmd", "write_ke_to_disk"},
                {"args",
                 {{"title", "Plan"},
                  {"content", "Hi"},
                  {"folderPath", ""},
                  {"frontmatterJson", R"({"id":"p"})"}}}},
           json{{"cmd", "read_ke_from_disk"}, {"args", {{"absPath", knowledge + "/Plan.md"}}}},
           json{{"cmd", "delete_ke_from_disk"}, {"args", {{"relPath", "Plan.md"}}}},
           json{{"cmd", "write_ke_to_disk"},
                {"args",
                 {{"title", "A"},
                  {"content", "a"},
                  {"folderPath", "f"},
                  {"frontmatterJson", R"({"id":"a"})"}}}},
           json{{"cmd", "write_ke_to_disk"},
                {"args",
                 {{"title", "B"},
                  {"content", "b"},
                  {"folderPath", "f"},
                  {"frontmatterJson", R"({"id":"b"})"}}}},
           json{{"cmd", "delete_ke_folder"}, {"args", {{"folderPath", "f"}}}},
           json{{"cmd", "sync_skill_to_disk"}, {"args", {{"skillJson", R"({"slug":"s"})"}}}},
       }) {
    // The folder goes once its entries' own write cooldowns have run out.
    if (line["cmd"] == "delete_ke_folder") feed += " sleep 3.5;";
    feed += " echo '" + line.dump() + "'; answered " + std::to_string(++fed) + ";";
  }
  // The skill file's event comes last; an echo of an entry would have come by then.
  feed += " seen skill_file_changed \"$OUT\"; sleep 1";
  auto run = run_fed(feed, base);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  // A folder the write had to make is the watcher's to report; the entry
  // files and their removal are not.
  std::vector<std::string> events;
  std::vector<json> answers;
  for (const auto& line : run.lines) {
    json parsed = json::parse(line);
    if (parsed.contains("event")) {
      const std::string path = parsed["payload"]["path"];
      if (parsed["event"] == "skill_file_changed" || path.ends_with(".md") ||
          parsed["payload"]["action"] == "removed") {
        events.push_back(parsed["event"]);
      }
    } else {
      answers.push_back(parsed);
    }
  }
  ASSERT_EQ(answers.size(), 7u) << run.out;
  EXPECT_EQ(answers[0]["ok"], knowledge + "/Plan.md") << run.out;
  EXPECT_EQ(answers[1]["ok"]["content"], "Hi") << run.out;
  EXPECT_EQ(answers[2]["ok"], true) << run.out;
  EXPECT_EQ(answers[5]["ok"], nullptr) << run.out;
  EXPECT_EQ(answers[6]["ok"], 1) << run.out;
  EXPECT_FALSE(std::filesystem::exists(knowledge + "/f"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "ke_file_changed"), 0) << run.out;
  EXPECT_GE(std::count(events.begin(), events.end(), "skill_file_changed"), 1) << run.out;
}

}  // namespace
}  // namespace olvy_os::workspace

namespace olvy_os::workspace {
namespace {

// A chooser waits on the blocking pool: calls made meanwhile are answered, and
// a {"dialog": ...} line answers it as the user would.
TEST(WorkspaceThroughInvoke, ChoosersWaitWhileOtherCallsAreAnsweredAndDialogLinesAnswerThem) {
  TempDir home;
  const std::string chosen = (home / "Export").string();
  std::string script;
  for (const json& line : {
           json{{"cmd", "pick_folder_path"}},
           json{{"cmd", "get_workspace_info"}},
           json{{"dialog", {{"path", chosen}}}},
           json{{"cmd", "pick_save_path"}, {"args", {{"defaultName", "notes.md"}}}},
           json{{"dialog", {{"cancel", true}}}},
       }) {
    script += line.dump() + "\n";
  }
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {"--timeout", "20"}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
       "-OLVY_WORKSPACE_DIR"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  ASSERT_EQ(run.lines.size(), 3u) << run.out;
  // The plain call is answered first; the two choosers end on the pool in either order.
  const json info = json::parse(run.lines[0]);
  EXPECT_EQ(info["cmd"], "get_workspace_info") << run.out;
  EXPECT_TRUE(info.contains("ok")) << run.out;
  json folder;
  json save;
  for (std::size_t i = 1; i < run.lines.size(); ++i) {
    json answer = json::parse(run.lines[i]);
    (answer["cmd"] == "pick_folder_path" ? folder : save) = std::move(answer);
  }
  EXPECT_EQ(folder["seq"], 1) << run.out;
  ASSERT_TRUE(folder.contains("ok") && folder["ok"].is_object()) << run.out;
  EXPECT_EQ(folder["ok"]["path"], chosen) << run.out;
  EXPECT_EQ(folder["ok"]["token"].get<std::string>().size(), 36u) << run.out;
  EXPECT_EQ(save["cmd"], "pick_save_path") << run.out;
  EXPECT_EQ(save["ok"], nullptr) << run.out;
}

// The open chooser through the same lines: a list answers a chooser that
// allows several files, one path a chooser of one file.
TEST(WorkspaceThroughInvoke, DialogLinesAnswerTheOpenChooserWithSeveralPathsOrOne) {
  TempDir home;
  const std::string first = (home / "VeziRA" / "a.md").string();
  const std::string second = (home / "Documents" / "b.pdf").string();
  std::string script;
  for (const json& line : {
           json{{"cmd", "plugin:dialog|open"}, {"args", {{"multiple", true}}}},
           json{{"dialog", {{"paths", {first, second}}}}},
           json{{"cmd", "plugin:dialog|open"}, {"args", json::object()}},
           json{{"dialog", {{"path", second}}}},
       }) {
    script += line.dump() + "\n";
  }
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {"--timeout", "20"}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
       "-OLVY_WORKSPACE_DIR"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  ASSERT_EQ(run.lines.size(), 2u) << run.out;
  // Answers are printed as they finish, not in the order asked.
  json several;
  json one;
  for (const std::string& line : run.lines) {
    json answer = json::parse(line);
    (answer["seq"] == 1 ? several : one) = std::move(answer);
  }
  EXPECT_EQ(several["ok"], json::array({first, second})) << run.out;
  EXPECT_EQ(one["ok"], second) << run.out;
}

}  // namespace
}  // namespace olvy_os::workspace
