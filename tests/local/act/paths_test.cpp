/*
 * Drives local_write_file and local_open_path through a simulated host and checks three things:
 * the answer text, the files on disk, and the events and journal entries the host collected. The
 * fixture grants one folder and leaves its sibling ungranted, so the path a test picks decides
 * whether a folder card comes up. Tests that need a card send the command without waiting for its
 * answer, act while it is suspended, then answer the card. Event checks count from a mark that a
 * test can move forward, so setup calls do not leak into the expected lists.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "local/act/driving.hpp"
#include "local/act/paths.hpp"
#include "local/jit/registry.hpp"
#include "support/test_host.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

// Opening paths and writing files, called as a page would, in a private home
// with one granted folder G.
namespace olvy_os::local::act {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using olvy_os::testing::TestHost;
using workspace::testing::WorkspaceEnv;

// Compared word for word with the command's error, so a changed sentence fails here. The "refused:
// " in front comes from said(), not from the command.
const std::string stop_text =
    "The user hit STOP — no more actions run on this Mac until they resume from the driving "
    "indicator.";
const std::string limit_text = "That is more than Kesh will write in one go (50 MB limit).";

// Sets up the disk without going through the command, so it raises no card and no events. Opening
// an ofstream this way truncates, so an existing file is replaced whole.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so tests that care about absence ask fs::exists or
// names_in instead.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Folds both outcomes into one string, so a single comparison checks whether the command succeeded
// and what it said. The prefix keeps an error from passing as a success with the same words.
std::string said(const command::CommandResult& result) {
  if (!result) return "refused: " + result.error();
  return result->is_string() ? result->get<std::string>() : result->dump();
}

// Sorted because directory_iterator gives entries in no fixed order. Dot files are listed too, so
// a leftover temporary file in the folder shows up whatever its name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

class Paths : public ::testing::Test {
 protected:
  // The folders must exist before one is granted. A failed ASSERT here keeps the test body from
  // running without its grant.
  void SetUp() override {
    workspace::init_workspace();
    fs::create_directories(granted());
    fs::create_directories(elsewhere());
    ASSERT_TRUE(workspace::grant_folder_access(granted().string(), "G").has_value());
  }
  fs::path granted() const { return env.outside() / "G"; }
  fs::path elsewhere() const { return env.outside() / "Elsewhere"; }

  // Sends no actor, so the driving events of these calls carry no "actor" key; tests that want one
  // call the host directly.
  command::CommandResult write(const fs::path& path, const std::string& content) {
    return host.call("local_write_file", {{"path", path.string()}, {"content", content}});
  }

  // Later calls of driving() see only events emitted after this.
  void forget_events() {
    // Events still queued must be delivered before the mark is taken, or they would be counted as
    // later ones.
    host.shell.run_pending();
    seen_ = host.shell.emitted().size();
  }

  // The "olvy-driving" payloads since forget_events, compact.
  std::vector<std::string> driving() {
    host.shell.run_pending();
    std::vector<std::string> out;
    const auto events = host.shell.emitted();
    for (std::size_t i = seen_; i < events.size(); ++i) {
      // Kept as raw text, so the comparisons also pin the order of the keys: active, action,
      // stopped, then actor.
      if (events[i].event == "olvy-driving") out.push_back(events[i].payload.dump());
    }
    return out;
  }

  // Counts from the start of the test; forget_events does not move this list.
  std::vector<json> cards() {
    host.shell.run_pending();
    std::vector<json> out;
    for (const auto& e : host.shell.emitted()) {
      if (e.event == "olvy-grant-request") out.push_back(json::parse(e.payload.dump()));
    }
    return out;
  }

  // Reads what actually reached the simulated Mac's opener, which is stronger evidence than the
  // command's answer.
  std::vector<std::string> opened_targets() const {
    std::vector<std::string> out;
    for (const auto& entry : host.mac->journal().entries()) {
      if (entry["kind"] == "open") out.push_back(entry["target"]);
    }
    return out;
  }

  // Sends `name`, waits for the folder card it raises, runs `meanwhile`,
  // answers the card and returns the command's answer.
  command::CommandResult answering_card(
      const std::string& name, json args, bool allow,
      const std::function<void()>& meanwhile = [] {}) {
    // Filled by the callback below, which holds it by reference. The command cannot answer until
    // its card does, so it is sent through the shell and its answer is collected later.
    std::optional<command::CommandResult> answer;
    host.shell.call(shell::PageCall{name, std::move(args), "main", std::string(context::app_origin),
                                    [&](command::CommandResult r) { answer = std::move(r); }});
    std::optional<std::string> nonce;
    host.pump_until([&] {
      for (const auto& [id, pending] : jit::registry(host.app).waiting()) {
        if (pending.kind == jit::GrantKind::folder) nonce = id;
      }
      // Also stops when the command answers without raising a card, so that case is reported as a
      // failure below instead of being waited out.
      return nonce.has_value() || answer.has_value();
    });
    if (!nonce) {
      ADD_FAILURE() << "no folder card was raised";
    } else {
      // At this point the command is suspended on its card, so whatever runs here falls between
      // the first checks and the user's answer.
      meanwhile();
      auto answered =
          host.call("local_grant_request_respond", {{"nonce", *nonce}, {"allow", allow}});
      EXPECT_TRUE(answered.has_value()) << answered.error();
    }
    EXPECT_TRUE(host.pump_until([&] { return answer.has_value(); }));
    return answer.value_or(std::unexpected(std::string("no answer")));
  }

  // Declared before the host so that the private home is in place when the host is built and is
  // still there when it is torn down.
  WorkspaceEnv env;
  TestHost host;
  std::size_t seen_ = 0;
};

TEST_F(Paths, WritesUpToTheLimitAndRefusesOneByteMoreBetweenIndicatorOnAndOff) {
  const std::string limit(max_write_bytes, 'a');
  EXPECT_EQ(said(write(granted() / "big.txt", limit)), "Wrote big.txt.");
  EXPECT_EQ(fs::file_size(granted() / "big.txt"), max_write_bytes);

  // Short old content makes any truncation or partial replacement by the refused write visible.
  write_file(granted() / "big.txt", "old");
  forget_events();
  EXPECT_EQ(said(write(granted() / "big.txt", limit + "b")), "refused: " + limit_text);
  EXPECT_EQ(read_file(granted() / "big.txt"), "old");
  // The size is refused only after the indicator came on, so both the on and the off event are
  // expected.
  EXPECT_EQ(driving(), (std::vector<std::string>{
                           R"({"active":true,"action":"Writing a file","stopped":false})",
                           R"({"active":false,"action":"","stopped":false})"}));
}

TEST_F(Paths, RefusalsAfterTheIndicatorTurnItOffAndWriteNothing) {
  fs::create_directories(granted() / "sub");
  write_file(elsewhere() / "secret.txt", "theirs");
  const std::pair<fs::path, std::string> cases[] = {
      {granted() / "sub", "That path is a folder, not a file."},
      {granted() / ".env", "That path contains sensitive credentials and is blocked."},
  };
  for (const auto& [path, sentence] : cases) {
    // Moves the mark for each case, so each one must produce its own on and off pair.
    forget_events();
    EXPECT_EQ(said(host.call("local_write_file",
                             {{"path", path.string()}, {"content", "x"}, {"actor", "Juno"}})),
              "refused: " + sentence)
        << path;
    EXPECT_EQ(driving(),
              (std::vector<std::string>{
                  R"({"active":true,"action":"Writing a file","stopped":false,"actor":"Juno"})",
                  R"({"active":false,"action":"","stopped":false,"actor":"Juno"})"}))
        << path;
  }
  EXPECT_FALSE(fs::exists(granted() / ".env"));
  EXPECT_EQ(names_in(granted()), std::vector<std::string>{"sub"});
}

TEST_F(Paths, AWriteThroughALinkInsideTheFolderReplacesTheTarget) {
  write_file(granted() / "real.txt", "before");
  fs::create_symlink(granted() / "real.txt", granted() / "link.txt");
  EXPECT_EQ(said(write(granted() / "link.txt", "after")), "Wrote real.txt.");
  EXPECT_EQ(read_file(granted() / "real.txt"), "after");
  // The new content must go to the link's target; putting a new file in place of the link itself
  // would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(granted() / "link.txt"));
}

TEST_F(Paths, AReplacedFileKeepsItsPermissionBits) {
  write_file(granted() / "script.sh", "#!/bin/sh\n");
  // 0750 has execute bits, which a newly created file does not normally get, so they survive only
  // if the write carries them over.
  fs::permissions(granted() / "script.sh", fs::perms(0750));
  EXPECT_EQ(said(write(granted() / "script.sh", "#!/bin/sh\necho hi\n")), "Wrote script.sh.");
  EXPECT_EQ(fs::status(granted() / "script.sh").permissions(), fs::perms(0750));
  EXPECT_EQ(read_file(granted() / "script.sh"), "#!/bin/sh\necho hi\n");
}

// The file-size limit makes the system refuse the write part-way, as a full
// disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // command can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Lifts the limit before the old handler returns, so there is no moment when a long write could
  // raise the signal with its default action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(Paths, AFailurePartWayLeavesTheOldFileWholeAndNoTemporaryFile) {
  write_file(granted() / "notes.txt", "the old notes");
  {
    // The limit is 256 KiB and the content 1 MiB, so the write breaks off after the first quarter.
    // The limit covers the whole process, hence the narrow scope.
    FileSizeLimit limit(256 * 1024);
    EXPECT_EQ(said(write(granted() / "notes.txt", std::string(1024 * 1024, 'n'))),
              "refused: Could not write the file: File too large");
  }
  EXPECT_EQ(read_file(granted() / "notes.txt"), "the old notes");
  EXPECT_EQ(names_in(granted()), std::vector<std::string>{"notes.txt"});
}

TEST_F(Paths, ANewFileInAnUngrantedFolderWaitsForTheFolderCard) {
  auto allowed = answering_card(
      "local_write_file", {{"path", (elsewhere() / "a.txt").string()}, {"content", "hello"}}, true);
  EXPECT_EQ(said(allowed), "Wrote a.txt.");
  EXPECT_EQ(read_file(elsewhere() / "a.txt"), "hello");
  // One card, and its subject is the folder that holds the file, not the file itself.
  ASSERT_EQ(cards().size(), 1u);
  EXPECT_EQ(cards()[0]["kind"], "folder");
  EXPECT_EQ(cards()[0]["subject"], elsewhere().string());
  EXPECT_EQ(cards()[0]["action"], "write a file there");
}

TEST_F(Paths, ADeclinedCardWritesNothingAndShowsNoIndicator) {
  auto declined =
      answering_card("local_write_file",
                     {{"path", (elsewhere() / "a.txt").string()}, {"content", "hello"}}, false);
  EXPECT_FALSE(declined.has_value());
  EXPECT_FALSE(fs::exists(elsewhere() / "a.txt"));
  // The mark was never moved, so this covers the whole test: the indicator may come on only after
  // consent.
  EXPECT_TRUE(driving().empty());
}

// The card names the folder the link lies in, which is already granted. Allowing it again does not
// cover the link's target in Elsewhere, so the second check still refuses.
TEST_F(Paths, ALinkLeavingTheGrantedFolderIsStillOutsideAfterTheCard) {
  write_file(elsewhere() / "target.txt", "untouched");
  fs::create_symlink(elsewhere() / "target.txt", granted() / "out.txt");
  auto result = answering_card(
      "local_write_file", {{"path", (granted() / "out.txt").string()}, {"content", "x"}}, true);
  EXPECT_EQ(said(result),
            "refused: That folder is still outside what you allowed, so nothing was read or "
            "written.");
  EXPECT_EQ(cards().at(0)["subject"], granted().string());
  EXPECT_EQ(read_file(elsewhere() / "target.txt"), "untouched");
}

// With no parent folder to resolve, there is nothing a card could ask for, so the refusal comes at
// once.
TEST_F(Paths, AMissingFolderIsRefusedAndNotMade) {
  EXPECT_EQ(said(write(granted() / "missing" / "a.txt", "x")),
            "refused: That path is outside the folders you granted and could not be resolved.");
  EXPECT_FALSE(fs::exists(granted() / "missing"));
  EXPECT_TRUE(cards().empty());
}

TEST_F(Paths, StopHoldsBackBothCommandsBeforeAndDuringTheCard) {
  host.call("local_panic_stop");
  EXPECT_EQ(said(write(elsewhere() / "a.txt", "x")), "refused: " + stop_text);
  EXPECT_EQ(said(host.call("local_open_path", {{"path", (elsewhere() / "a.txt").string()}})),
            "refused: " + stop_text);
  EXPECT_TRUE(cards().empty());
  host.call("local_driving_resume");
  fs::create_directories(env.outside() / "Other");

  const std::pair<const char*, json> commands[] = {
      {"local_write_file", {{"path", (elsewhere() / "b.txt").string()}, {"content", "x"}}},
      // The first card granted Elsewhere, so this one asks for Other.
      {"local_open_path", {{"path", (env.outside() / "Other").string()}}},
  };
  for (const auto& [name, args] : commands) {
    // The previous round ended in STOP, so it has to be lifted again before the next command can
    // reach its card.
    host.call("local_driving_resume");
    forget_events();
    auto result = answering_card(name, args, true, [&] { host.call("local_panic_stop"); });
    EXPECT_EQ(said(result), "refused: " + stop_text) << name;
    // STOP may send its own event; what must not appear is one that turns the indicator on.
    for (const auto& payload : driving()) {
      EXPECT_EQ(json::parse(payload)["active"], false) << name << payload;
    }
  }
  EXPECT_FALSE(fs::exists(elsewhere() / "b.txt"));
  EXPECT_TRUE(opened_targets().empty());
}

TEST_F(Paths, OpeningRefusesSchemesAndUncPathsBeforeAnyCard) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///etc/passwd", "URLs and custom schemes are not allowed."},
      {"x-apple.systempreferences://pane", "URLs and custom schemes are not allowed."},
      {"//srv/x", "UNC paths are not allowed."},
      {"\\\\srv\\x", "UNC paths are not allowed."},
  };
  for (const auto& [path, sentence] : cases) {
    TestHost fresh;  // its own rate limit
    EXPECT_EQ(said(fresh.call("local_open_path", {{"path", path}})),
              std::string("refused: ") + sentence)
        << path;
    fresh.shell.run_pending();
    // A fresh host starts with no events, so the whole list belongs to this one call.
    for (const auto& e : fresh.shell.emitted()) {
      EXPECT_NE(e.event, "olvy-grant-request") << path;
      EXPECT_NE(e.event, "olvy-driving") << path;
    }
    EXPECT_TRUE(fresh.mac->journal().entries().empty()) << path;
  }
}

TEST_F(Paths, OpeningHandsTheOpenerTheCanonicalPath) {
  write_file(granted() / "-rf report.txt", "r");
  fs::create_symlink(granted() / "-rf report.txt", granted() / "shortcut");
  EXPECT_EQ(said(host.call("local_open_path",
                           {{"path", (granted() / "shortcut").string()}, {"actor", "Juno"}})),
            "Opened it in its default app.");
  // The link is resolved and the path is absolute, so the leading dash of the file name is never
  // at the start of what the opener receives.
  EXPECT_EQ(opened_targets(),
            std::vector<std::string>{fs::canonical(granted() / "-rf report.txt").string()});
  EXPECT_EQ(driving(),
            (std::vector<std::string>{
                R"({"active":true,"action":"Opening a file","stopped":false,"actor":"Juno"})",
                R"({"active":false,"action":"","stopped":false,"actor":"Juno"})"}));
}

TEST_F(Paths, AFailedOpenSaysWhyAndTurnsTheIndicatorOff) {
  const auto file = granted() / "broken.txt";
  write_file(file, "b");
  // A second host in the same home, whose opener fails for exactly this path. The grant made in
  // SetUp holds here too, which is why the call gets as far as the opener.
  TestHost failing(*platform::apply_to_scenario(
      platform::Scenario{}, {{"open_failures", {{file.string(), "no application knows it"}}}}));
  EXPECT_EQ(said(failing.call("local_open_path", {{"path", file.string()}})),
            "refused: Failed to open file: no application knows it");
  failing.shell.run_pending();
  int off = 0;
  for (const auto& e : failing.shell.emitted()) {
    if (e.event == "olvy-driving" && e.payload["active"] == false) ++off;
  }
  EXPECT_EQ(off, 1);
}

}  // namespace
}  // namespace olvy_os::local::act
