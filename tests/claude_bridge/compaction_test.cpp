#include "claude_bridge/compaction.hpp"

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "claude_bridge/locate.hpp"
#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "companion.hpp"
#include "paths/paths.hpp"
#include "platform/clock.hpp"
#include "stand_in.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;
using testing::answer_turn;
using testing::mcp_folders;
using testing::ready_turn;
using testing::succeeded;
using testing::turn_args;

const std::string bootstrap_tail =
    "\n\nThis is a session restart after compaction — stand by for the user's next message. Do "
    "NOT use any tools or take any actions. Respond with only: READY";

// `changes` is merged last, so it can add arguments or replace the two defaults.
json compact_args(const std::string& summary, const json& changes = json::object()) {
  json args = {{"helperId", "h1"}, {"summary", summary}};
  args.update(changes);
  return args;
}

struct Companion : testing::CompanionBase {
  explicit Companion(const json& script, bool stand_ins_on_path = true)
      : CompanionBase(stand_ins_on_path) {
    stand_ins.set_script(script);
  }

  // A failed command comes back as its error text, so a comparison with the expected value fails
  // and shows the message. Parsing the dump again gives plain json, in which the order of keys
  // does not matter.
  json call(const std::string& name, const json& args) {
    auto result = host.call(name, args);
    if (!result) return json(result.error());
    return json::parse(result->dump());
  }

  // The process id of each launch, in order.
  std::vector<long> launches() const {
    std::vector<long> pids;
    for (const auto& start : stand_ins.journal("start")) pids.push_back(start["pid"]);
    return pids;
  }
};

// Gone and reaped: no such process, not even a zombie.
bool reaped(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Blank space is cut only at the ends of the summary; the empty line inside the third one stays.
// An empty prompt still gets the separator, so its seed starts with the line breaks.
TEST(RestartSeed, PlacesTheTrimmedSummaryBetweenItsMarkersAfterTheInstructions) {
  struct Case {
    std::string prompt;
    std::string summary;
    std::string seed;
  };
  const Case cases[] = {
      {"You are Ada.", "\n\n  We talked about tea.\n \n",
       "You are Ada.\n\n---\n\n[PRIOR SESSION SUMMARY]\nWe talked about tea.\n[END PRIOR SESSION "
       "SUMMARY]"},
      {"", "x", "\n\n---\n\n[PRIOR SESSION SUMMARY]\nx\n[END PRIOR SESSION SUMMARY]"},
      {"P", "line one\n\nline two",
       "P\n\n---\n\n[PRIOR SESSION SUMMARY]\nline one\n\nline two\n"
       "[END PRIOR SESSION SUMMARY]"},
  };
  for (const auto& c : cases) EXPECT_EQ(restart_seed(c.prompt, c.summary), c.seed) << c.summary;
  EXPECT_EQ(restart_bootstrap("SEED"), "SEED" + bootstrap_tail);
}

TEST(CompactSession, RefusesABlankSummaryWithoutTouchingTheWaitOrThePool) {
  Companion companion(json{{"turns", {ready_turn()}}});
  // The empty prompt uses up only the ready turn and leaves a warm process in the pool.
  ASSERT_EQ(companion.call("run_prompt", turn_args("")), succeeded(""));
  // A compaction that took the key up would also take it out of the set on its way out.
  get_compacting(companion.host.app).insert("h1");

  // A summary of nothing but blanks counts as empty. The refusal is an answer of false, not an
  // error.
  EXPECT_EQ(companion.call("compact_session", compact_args("  \n ")), json(false));
  EXPECT_EQ(companion.logged("WARN", "COMPACTION"),
            std::vector<std::string>{"[claude-bridge] [h1] COMPACTION refused — empty server "
                                     "summary, keeping live session"});
  EXPECT_TRUE(get_compacting(companion.host.app).contains("h1"));
  EXPECT_EQ(companion.call("get_warm_sessions", json::object()), json::array({"h1"}));
  EXPECT_FALSE(get_pool(companion.host.app).checked_out("h1"));
  EXPECT_EQ(companion.launches().size(), 1u);
}

TEST(CompactSession, ReplacesThePooledProcessWithOneSeededFromTheSummary) {
  // Both processes play this script from its start: the ready turn answers the bootstrap and "one"
  // the first real message. That is why the last prompt, sent to the replacement, also gets "one".
  Companion companion(json{{"turns", {ready_turn(), answer_turn("one")}}});
  const json first_turn = turn_args(
      "hello", {{"turnContext", "ctx A"}, {"connection", {{"mode", "local"}, {"model", "opus"}}}});
  ASSERT_EQ(companion.call("run_prompt", first_turn), succeeded("one"));

  EXPECT_EQ(companion.call("compact_session", compact_args("\n We talked about tea. \n",
                                                           {{"apiBaseUrl", "http://127.0.0.1:9"},
                                                            {"jwtToken", "tok-of-the-test"},
                                                            {"conversationId", "c1"}})),
            json(true));

  const auto pids = companion.launches();
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_NE(pids[1], pids[0]);
  EXPECT_TRUE(reaped(pids[0]));
  // The replacement has been sent a single message, with the instructions, the trimmed summary and
  // the stand-by request in one text.
  EXPECT_EQ(companion.sent_to(pids[1]),
            std::vector<std::string>{"You are Ada.\n\n---\n\n[PRIOR SESSION SUMMARY]\nWe talked "
                                     "about tea.\n[END PRIOR SESSION SUMMARY]" +
                                     bootstrap_tail});
  // The old launch again, with the tools of the cloud this time.
  const auto starts = companion.stand_ins.journal("start");
  auto arguments = starts[1]["arguments"].get<std::vector<std::string>>();
  auto mcp = std::find(arguments.begin(), arguments.end(), "--mcp-config");
  // Must hold before the erase, which would be undefined at end(). Two entries go, the flag and
  // its value; the rest, chosen model included, must equal the first launch, which was given no
  // cloud address or token.
  ASSERT_NE(mcp, arguments.end());
  arguments.erase(mcp, mcp + 2);
  EXPECT_EQ(json(arguments), starts[0]["arguments"]);
  EXPECT_NE(starts[1]["mcp_config"].get<std::string>().find("tok-of-the-test"), std::string::npos);
  EXPECT_EQ(companion.call("get_warm_sessions", json::object()), json::array({"h1"}));
  EXPECT_FALSE(get_compacting(companion.host.app).contains("h1"));
  // The log counts the summary as it was passed in: 20 characters of text and 4 of blank space
  // around it make 24. Only "hello" counts as a turn served, not the bootstrap.
  EXPECT_EQ(companion.logged("INFO", "COMPACTION"),
            (std::vector<std::string>{"[claude-bridge] [h1] COMPACTION applying server handoff — "
                                      "summary=24ch, turns_served=1",
                                      "[claude-bridge] [h1] COMPACTION DONE — replacement session "
                                      "pooled"}));
  // The replacement's READY streamed nothing.
  EXPECT_EQ(companion.events(),
            std::vector<std::string>{R"(byo_sub_token {"token":"one","message_id":"m1"})"});

  // The replacement knows the instructions but not the context.
  EXPECT_EQ(companion.call("run_prompt", turn_args("again", {{"turnContext", "ctx A"}})),
            succeeded("one"));
  // "ctx A" was already sent to the old process, but the new one has not seen it, so it goes out
  // again ahead of the prompt.
  EXPECT_EQ(companion.sent_to(pids[1]).back(), "[Context update]\nctx A\n\nagain");
  EXPECT_EQ(companion.launches().size(), 2u);
}

TEST(CompactSession, SkipsASessionThatATurnHoldsAndTheTurnCompletes) {
  Companion companion{json::object()};
  // The script needs this path, and the path is known only once the folders exist, so the
  // companion starts with an empty script.
  const auto gate = companion.stand_ins.folders.base() / "release-turn";
  companion.stand_ins.set_script(
      {{"turns",
        {ready_turn(), {{"steps", {{{"wait_for_file", gate.string()}}}}, {"result", "first"}}}}});
  ASSERT_EQ(companion.call("run_prompt", turn_args("")), succeeded(""));
  auto turn = companion.start(turn_args("hello"));
  // The second input is "hello", after the bootstrap. Waiting for it makes sure that the turn
  // holds the session before the compaction is asked for.
  ASSERT_TRUE(
      companion.host.pump_until([&] { return companion.stand_ins.journal("input").size() == 2; }));

  EXPECT_EQ(companion.call("compact_session", compact_args("a summary")), json(false));
  EXPECT_EQ(
      companion.logged("INFO", "COMPACTION"),
      std::vector<std::string>{"[claude-bridge] [h1] COMPACTION skipped — no pooled session"});
  EXPECT_FALSE(get_compacting(companion.host.app).contains("h1"));
  // The turn is still waiting at its gate, so the compaction neither waited for it nor cut it
  // short.
  EXPECT_FALSE(turn->has_value());

  // The file's existence opens the gate; its content plays no part.
  olvy_os::testing::write_file(gate, "");
  EXPECT_EQ(companion.finish(turn), succeeded("first"));
  EXPECT_EQ(companion.call("get_warm_sessions", json::object()), json::array({"h1"}));
  EXPECT_EQ(companion.launches().size(), 1u);
}

TEST(CompactSession, HoldsTheKeyCheckedOutSoATurnMeanwhileWaitsAndRunsOnTheReplacement) {
  Companion companion{json::object()};
  const auto gate = companion.stand_ins.folders.base() / "release-replacement";
  ASSERT_EQ(companion.call("run_prompt", turn_args("")), succeeded(""));
  // Only the replacement reads this script: its bootstrap holds until the gate opens.
  companion.stand_ins.set_script(
      {{"turns",
        {{{"steps", {{{"wait_for_file", gate.string()}}}}, {"result", "READY"}},
         answer_turn("from the replacement")}}});
  // Started without waiting, because it can't finish while the gate is closed.
  auto compaction = companion.start(compact_args("a summary"), "compact_session");
  // The second launch shows that the compaction has passed its spawn and is now held in the
  // bootstrap.
  ASSERT_TRUE(companion.host.pump_until([&] { return companion.launches().size() == 2; }));
  SessionPool& pool = get_pool(companion.host.app);
  // While the swap runs, the key is checked out and missing from the pooled keys. A turn can then
  // tell a session that will come back from one that does not exist.
  EXPECT_TRUE(pool.checked_out("h1"));
  EXPECT_TRUE(pool.keys().empty());
  EXPECT_TRUE(get_compacting(companion.host.app).contains("h1"));

  auto turn = companion.start(turn_args("hello"));
  // The condition is never true, so this pumps for the full 30 ms and gives the turn time to
  // finish too early if it did not wait.
  companion.host.pump_until([] { return false; }, milliseconds(30));
  EXPECT_FALSE(turn->has_value());

  olvy_os::testing::write_file(gate, "");
  EXPECT_EQ(companion.finish(compaction), json(true));
  // Only the second script holds this text, so the turn must have run on the replacement.
  EXPECT_EQ(companion.finish(turn), succeeded("from the replacement"));
  EXPECT_EQ(companion.launches().size(), 2u);
  EXPECT_FALSE(pool.checked_out("h1"));
}

bool system_candidate_exists() {
  for (const auto& path : get_candidate_paths(std::nullopt)) {
    if (fs::exists(path)) return true;
  }
  return false;
}

TEST(CompactSession, KeepsTheOldSessionWhenTheReplacementFailsAndLetsTheNextTurnAskAgain) {
  if (system_candidate_exists()) GTEST_SKIP() << "this machine has a claude in a system folder";
  struct Case {
    std::string name;
    // Breaks the replacement's launch; the old process has read its script already.
    std::function<void(Companion&)> break_replacement;
    std::string error;
    // The expected total, first launch included: a replacement that starts and then exits makes 2,
    // one that can't be started leaves 1.
    std::size_t launches;
  };
  const Case cases[] = {
      {"the replacement exits on its first line",
       [](Companion& c) {
         c.stand_ins.set_script({{"turns", {{{"steps", {{{"exit", 1}}}}}}}});
       },
       "[claude-bridge] [h1] COMPACTION bootstrap FAILED: Session closed unexpectedly — keeping "
       "live session",
       2},
      {"the tool is gone", [](Companion& c) { fs::remove(c.stand_ins.bin() / "claude"); },
       "[claude-bridge] [h1] COMPACTION spawn FAILED: Claude Code binary not found. Install Claude "
       "Code or set the path in Settings > Advanced. — keeping live session",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both answers carry 120'000, and both turns are expected back with the mark `true`. A failed
    // swap must not silence the request in the turn after it.
    Companion companion(
        json{{"turns", {ready_turn(), answer_turn("one", 120'000), answer_turn("two", 120'000)}}},
        false);
    fs::create_symlink(testing::stand_ins() / "claude", companion.stand_ins.bin() / "claude");
    ASSERT_EQ(companion.call("run_prompt", turn_args("hello")), succeeded("one", true));
    c.break_replacement(companion);

    EXPECT_EQ(companion.call("compact_session",
                             compact_args("a summary", {{"apiBaseUrl", "http://127.0.0.1:9"},
                                                        {"jwtToken", "tok-of-the-test"}})),
              json(false));
    // One error line in all, which names the step that failed.
    EXPECT_EQ(companion.logged("ERROR"), std::vector<std::string>{c.error});
    EXPECT_EQ(companion.launches().size(), c.launches);
    // The replacement's folder went with it.
    EXPECT_EQ(mcp_folders(), 0u);
    // The old session is back in the pool under its key, ready for the next turn.
    EXPECT_EQ(companion.call("get_warm_sessions", json::object()), json::array({"h1"}));
    EXPECT_FALSE(get_compacting(companion.host.app).contains("h1"));

    // Asked again at once, on the clock that has not moved, by the old process.
    EXPECT_EQ(companion.call("run_prompt", turn_args("again")), succeeded("two", true));
    // The prompt arrives bare, without seed or instructions, because the first process still has
    // its whole conversation.
    EXPECT_EQ(companion.sent_to(companion.launches()[0]).back(), "again");
    EXPECT_EQ(companion.launches().size(), c.launches);
  }
}

}  // namespace
}  // namespace olvy_os::claude_bridge
