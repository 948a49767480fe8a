#include "claude_bridge/prompt_runner.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "claude_bridge/session_pool.hpp"
#include "claude_bridge/turn.hpp"
#include "companion.hpp"
#include "paths/paths.hpp"
#include "platform/clock.hpp"
#include "pooled.hpp"
#include "stand_in.hpp"
#include "support/run_tool.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::answer_turn;
using testing::fast_timings;
using testing::mcp_folders;
using testing::ready_turn;
using testing::succeeded;
using testing::turn_args;

// Builds the answer object a call is expected to give. A missing error becomes JSON null rather
// than a missing key, so comparisons also check that the key is there.
json answer(bool success, const std::string& text, const std::optional<std::string>& error,
            bool compaction_pending) {
  return {{"success", success},
          {"result_text", text},
          {"error", error ? json(*error) : json()},
          {"compaction_pending", compaction_pending}};
}

json failed(const std::string& error) {
  return answer(false, "", error, false);
}

struct Companion : testing::CompanionBase {
  explicit Companion(const json& script = json(), BridgeTimings timings = fast_timings()) {
    if (!script.is_null()) stand_ins.set_script(script);
    host.app.state<BridgeTimings>() = timings;
  }

  // The answer as JSON, or the rejection's text.
  json run(const json& args) {
    // A rejection becomes a JSON string and an answer a JSON object, so one comparison covers both
    // and they can't be mistaken for each other. Parsing the dumped text again makes the order of
    // the keys irrelevant here.
    auto result = host.call("run_prompt", args);
    if (!result) return json(result.error());
    return json::parse(result->dump());
  }

  std::size_t launches() const { return stand_ins.journal("start").size(); }

  json warm() {
    auto keys = host.call("get_warm_sessions");
    return keys ? json::parse(keys->dump()) : json(keys.error());
  }

  // The process ids of the pooled launches, from their log lines.
  std::vector<pid_t> spawned_pids() const {
    std::vector<pid_t> pids;
    for (const auto& line : logged("INFO", "Process spawned PID=")) {
      // The 4 skips "PID=". std::stoi stops at the first character that is not a digit, so text
      // after the id does no harm.
      pids.push_back(std::stoi(line.substr(line.find("PID=") + 4)));
    }
    return pids;
  }
};

TEST(RunPrompt, AsksForCompactionFromTheThresholdOnceEvery180Seconds) {
  Companion companion(json{{"turns",
                            {ready_turn(), answer_turn("one", 119'999), answer_turn("two", 120'000),
                             answer_turn("three", 130'000), answer_turn("four", 125'000),
                             answer_turn("five", 125'000)}}});
  struct Step {
    std::chrono::seconds advance;
    json expected;
  };
  // 119999 is one short of the threshold and 120000 reaches it. The next request is due 180
  // seconds after the last: "three" comes at 0 and "four" at 179, so both answer without the flag
  // although they are above the threshold, and "five" at 180 sets it again. The test clock is
  // moved by hand, so nothing really waits.
  const Step steps[] = {
      {std::chrono::seconds(0), succeeded("one")},
      {std::chrono::seconds(0), succeeded("two", true)},
      {std::chrono::seconds(0), succeeded("three")},
      {std::chrono::seconds(179), succeeded("four")},
      {std::chrono::seconds(1), succeeded("five", true)},
  };
  for (const auto& step : steps) {
    companion.clock.advance(step.advance);
    EXPECT_EQ(companion.run(turn_args("hello")), step.expected);
  }
  // Four lines for five turns: the turn below the threshold logs nothing, and the two inside the
  // 180 seconds say that a request is already pending.
  EXPECT_EQ(companion.logged("INFO", "COMPACTION"),
            (std::vector<std::string>{
                "[claude-bridge] [h1] COMPACTION requested — cache_read=120000 (soft=120000 "
                "hard=160000); awaiting server-derived handoff",
                "[claude-bridge] [h1] COMPACTION already requested — still awaiting handoff "
                "(cache_read=130000)",
                "[claude-bridge] [h1] COMPACTION already requested — still awaiting handoff "
                "(cache_read=125000)",
                "[claude-bridge] [h1] COMPACTION requested — cache_read=125000 (soft=120000 "
                "hard=160000); awaiting server-derived handoff"}));
  EXPECT_EQ(companion.logged("INFO", "Turn DONE").back(),
            "[claude-bridge] [h1] Turn DONE — turns_served=5 cache_read=125000");
  // The bootstrap's READY streamed nothing; each turn streamed under its id.
  std::vector<std::string> tokens;
  for (const char* text : {"one", "two", "three", "four", "five"}) {
    // Events are compared as text, so ordered_json is needed to keep "token" before "message_id".
    tokens.push_back("byo_sub_token " +
                     nlohmann::ordered_json{{"token", text}, {"message_id", "m1"}}.dump());
  }
  EXPECT_EQ(companion.events(), tokens);
  EXPECT_EQ(companion.launches(), 1u);
  EXPECT_EQ(companion.warm(), json::array({"h1"}));
}

TEST(RunPrompt, SendsThePromptOnlyWhenItDriftedAndTheContextOnlyWhenItChanged) {
  Companion companion;
  const std::string prompt(300, 'p');
  const std::string minor = prompt + std::string(150, 'q');
  const std::string major = prompt + std::string(201, 'r');
  struct Turn {
    json changes;
    std::string sent;
  };
  // Drift is measured by length against the stored prompt of 300 characters. The minor one has
  // 450, a difference of 150, and is ignored; the major one has 501, a difference of 201, and is
  // sent in full. "ctx A" goes out once and is left out while it stays the same. The last turn has
  // an empty prompt, which does not count as drift.
  const Turn turns[] = {
      {{{"systemPrompt", minor}}, "hello"},
      {{{"systemPrompt", major}},
       "[System update — your instructions and available tools have been updated]\n" + major +
           "\n\nhello"},
      // The stored prompt is the new one now.
      {{{"systemPrompt", major}, {"turnContext", "ctx A"}}, "[Context update]\nctx A\n\nhello"},
      {{{"systemPrompt", major}, {"turnContext", "ctx A"}}, "hello"},
      {{{"systemPrompt", major}, {"turnContext", "ctx A"}, {"turnContextVolatile", "at 5pm"}},
       "at 5pm\n\nhello"},
      {{{"systemPrompt", ""}, {"turnContext", "ctx B"}, {"turnContextVolatile", "at 6pm"}},
       "[Context update]\nctx B\n\nat 6pm\n\nhello"},
  };
  // An empty user message only warms the session up: the bootstrap runs, no turn follows and the
  // answer text is empty. That is why the first real turn below logs turns_served=0.
  ASSERT_EQ(companion.run(turn_args("", {{"systemPrompt", prompt}})), succeeded(""));
  for (const auto& turn : turns) {
    EXPECT_EQ(companion.run(turn_args("hello", turn.changes)), succeeded("ok"));
  }

  std::vector<std::string> expected = {
      prompt +
      "\n\nThis is a session bootstrap — stand by for the user's first message. Do NOT use any "
      "tools or take any actions. Respond with only: READY"};
  for (const auto& turn : turns) expected.push_back(turn.sent);
  EXPECT_EQ(companion.sent(), expected);
  EXPECT_EQ(
      companion.logged("INFO", "prompt drift"),
      std::vector<std::string>{"[claude-bridge] [h1] Minor prompt drift ignored (diff=150 chars)"});
  // The stored length is still 300, not 450, because an ignored drift does not replace the stored
  // prompt. Small changes are thus measured against what was last sent and can add up.
  EXPECT_EQ(companion.logged("INFO", "PROMPT CHANGED"),
            std::vector<std::string>{
                "[claude-bridge] [h1] PROMPT CHANGED — stored=300 new=501 diff=201"});
  const auto sends = companion.logged("INFO", "Turn SEND");
  ASSERT_EQ(sends.size(), std::size(turns));
  EXPECT_EQ(sends[0], "[claude-bridge] [h1] Turn SEND — user=5ch context_parts=0ch turns_served=0");
  // The count covers everything sent before the user's text, separators included, so it is the
  // whole length less the 5 characters of "hello".
  EXPECT_EQ(sends[1], "[claude-bridge] [h1] Turn SEND — user=5ch context_parts=" +
                          std::to_string(turns[1].sent.size() - 5) + "ch turns_served=1");
}

TEST(ComposePooledTurn, CollectsItsPartsInOrderAndUpdatesWhatItSent) {
  struct Case {
    std::string name;
    std::string key;
    PromptRequest request;
    std::string stored_before;
    std::string context_before;
    std::string text;
    std::string stored_after;
    std::string context_after;
  };
  const std::string long_prompt(201, 'n');
  // "abcd" against "wxyz" differs by 0 in length and so is not sent. The 201 characters against an
  // empty stored prompt differ by 201 and are. Background instructions are repeated on every turn,
  // so the stored prompt stays empty for them.
  const Case cases[] = {
      {"background work gets its instructions every time, never stored", "background-ops",
       PromptRequest{.system_prompt = "Do the chores", .user_content = "go"}, "", "",
       "[Instructions]\nDo the chores\n\ngo", "", ""},
      {"background work without instructions", "background-ops",
       PromptRequest{.system_prompt = "", .user_content = "go"}, "", "", "go", "", ""},
      {"a prompt of the stored length never counts as changed", "h1",
       PromptRequest{.system_prompt = "abcd", .user_content = "hi"}, "wxyz", "", "hi", "wxyz", ""},
      {"an empty prompt keeps the stored one", "h1",
       PromptRequest{.system_prompt = "", .user_content = "hi"}, "old", "", "hi", "old", ""},
      {"every part, in order, after an empty bootstrap", "h1",
       PromptRequest{.system_prompt = long_prompt,
                     .user_content = "hi",
                     .turn_context = "ctx",
                     .turn_context_volatile = "now"},
       "", "old ctx",
       "[System update — your instructions and available tools have been updated]\n" + long_prompt +
           "\n\n[Context update]\nctx\n\nnow\n\nhi",
       long_prompt, "ctx"},
      {"empty contexts are no parts", "h1",
       PromptRequest{.user_content = "hi", .turn_context = "", .turn_context_volatile = ""}, "",
       "kept", "hi", "", "kept"},
  };
  for (const auto& c : cases) {
    // The function takes both strings by reference and updates them to what the session has now
    // been told, so each case works on fresh copies.
    std::string stored = c.stored_before;
    std::string context = c.context_before;
    EXPECT_EQ(compose_pooled_turn(c.key, c.request, stored, context), c.text) << c.name;
    EXPECT_EQ(stored, c.stored_after) << c.name;
    EXPECT_EQ(context, c.context_after) << c.name;
  }
}

TEST(RunPrompt, RecyclesTheBackgroundSessionAtTheThresholdAndNeverPoolsAnEphemeralOne) {
  Companion companion(json{{"turns", {ready_turn(), answer_turn("done", 120'000)}}});
  // At 120000 a helper session would be flagged for compaction. The background session is ended
  // instead: the answer carries no flag, and the pool is empty afterwards.
  EXPECT_EQ(companion.run(turn_args("sweep", {{"helperId", "background-ops"}})), succeeded("done"));
  EXPECT_EQ(companion.warm(), json::array());
  EXPECT_EQ(companion.sent().back(), "[Instructions]\nYou are Ada.\n\nsweep");
  EXPECT_EQ(companion.logged("INFO", "recycled"),
            std::vector<std::string>{"[claude-bridge] [background-ops] background session "
                                     "recycled at cache_read=120000 — no handoff needed"});
  EXPECT_TRUE(companion.logged("INFO", "COMPACTION").empty());

  // The new process plays the script from its start, so it reports 120000 again. An ephemeral
  // session ends after its turn anyway, and its answer asks for no compaction.
  EXPECT_EQ(companion.run(turn_args("hello", {{"ephemeral", true}})), succeeded("done"));
  EXPECT_EQ(companion.warm(), json::array());
  EXPECT_EQ(companion.launches(), 2u);
}

TEST(RunPrompt, ReplacesAPooledProcessKilledFromOutsideBetweenTurns) {
  Companion companion;
  ASSERT_EQ(companion.run(turn_args("hello")), succeeded("ok"));
  const auto first = companion.spawned_pids();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(::kill(first[0], SIGKILL), 0);
  // Dead (not yet reaped) before the next turn looks.
  siginfo_t info{};
  // WNOWAIT waits for the death but leaves the child unreaped, so the bridge can still collect the
  // status itself. It logs that as 137, which is 128 plus SIGKILL's 9. The loop repeats the wait
  // if the call returns early with an error.
  while (::waitid(P_PID, static_cast<id_t>(first[0]), &info, WEXITED | WNOWAIT) != 0) {
  }

  EXPECT_EQ(companion.run(turn_args("again")), succeeded("ok"));
  EXPECT_EQ(companion.logged("WARN", "already exited"),
            std::vector<std::string>{"[claude-bridge] [h1] Pooled process already exited before "
                                     "this turn — status=137 turns_served=1"});
  const auto pids = companion.spawned_pids();
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_NE(pids[1], pids[0]);
  EXPECT_EQ(companion.launches(), 2u);
  EXPECT_EQ(companion.warm(), json::array({"h1"}));
}

TEST(RunPromptBootstrap, WithoutATokenSkipsTheToolsAndNeverLogsAToken) {
  // A distinctive text, so that finding it in a log line can only mean the token was written
  // there.
  const std::string token = "tok-of-the-test-7f3a";
  Companion companion;
  EXPECT_EQ(companion.run(turn_args("", {{"helperId", "bare"}})), succeeded(""));
  EXPECT_EQ(companion.run(turn_args("", {{"helperId", "tooled"},
                                         {"apiBaseUrl", "http://127.0.0.1:9"},
                                         {"jwtToken", token},
                                         {"connection", {{"mode", "local"}, {"model", "opus"}}}})),
            succeeded(""));

  const auto starts = companion.stand_ins.journal("start");
  ASSERT_EQ(starts.size(), 2u);
  const auto has_mcp_argument = [](const json& start) {
    const auto& arguments = start["arguments"];
    return std::find(arguments.begin(), arguments.end(), "--mcp-config") != arguments.end();
  };
  // The launch follows the credentials: without them the process still starts, but gets no MCP
  // argument and a warning is logged.
  EXPECT_FALSE(has_mcp_argument(starts[0]));
  EXPECT_TRUE(has_mcp_argument(starts[1]));
  EXPECT_EQ(companion.logged("WARN"),
            std::vector<std::string>{"[claude-bridge] [bare] Skipping MCP — missing credentials"});
  // The token appears only as "present" or "NONE", while the base address is logged in full.
  EXPECT_EQ(
      companion.logged("INFO", "Bootstrap START"),
      (std::vector<std::string>{
          R"([claude-bridge] [bare] Bootstrap START — model=None api_base="NONE" jwt=NONE)",
          R"([claude-bridge] [tooled] Bootstrap START — model=Some("opus") api_base="http://127.0.0.1:9" jwt=present)"}));
  EXPECT_EQ(companion.logged("INFO", "MCP config created").size(), 1u);
  EXPECT_TRUE(companion.logged("INFO", "Sending bootstrap prompt")
                  .front()
                  .starts_with("[claude-bridge] [bare] Sending bootstrap prompt (12 chars) ("));
  EXPECT_EQ(companion.logged("INFO", "Bootstrap DONE").size(), 2u);
  // Goes through every log line, whatever its level, because a leak could come from any step of
  // the launch.
  for (const auto& line : companion.stand_ins.folders.log_lines()) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

TEST(RunPromptBootstrap, ALostLoginEndsTheProcessAndIsReportedOnce) {
  Companion companion(
      json{{"turns",
            {{{"steps", {{{"text", "Please run /login"}}}}, {"result", "Please run /login"}}}}});
  // The login text comes back as the bootstrap's result. The answer carries it without the
  // "Bootstrap failed: " prefix other failures get, and a single byo_auth_error event is sent
  // under the message id.
  EXPECT_EQ(companion.run(turn_args("hello", {{"apiBaseUrl", "http://127.0.0.1:9"},
                                              {"jwtToken", "tok-of-the-test-7f3a"}})),
            failed("Please run /login"));
  EXPECT_EQ(companion.events(),
            std::vector<std::string>{
                R"(byo_auth_error {"message_id":"m1","error":"Please run /login"})"});
  EXPECT_EQ(companion.warm(), json::array());
  EXPECT_EQ(
      companion.logged("WARN"),
      std::vector<std::string>{"[claude-bridge] [h1] Bootstrap auth failure: Please run /login"});
  // Its MCP folder went with it.
  EXPECT_EQ(mcp_folders(), 0u);
  for (const auto& line : companion.stand_ins.folders.log_lines()) {
    EXPECT_EQ(line.find("tok-of-the-test-7f3a"), std::string::npos) << line;
  }
}

TEST(RunPromptBootstrap, AFailedBootstrapLeavesTheKeyFreeForTheNextLaunch) {
  Companion companion(json{{"turns", {{{"steps", {{{"exit", 1}}}}}}}});
  // The second attempt is the real check. If the failed launch had kept its reservation, this call
  // would find the key busy instead of launching again and failing in the same way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(companion.run(turn_args("hello")),
              failed("Bootstrap failed: Session closed unexpectedly"));
  }
  EXPECT_EQ(companion.launches(), 2u);
  EXPECT_EQ(companion.warm(), json::array());
  const auto errors = companion.logged("ERROR");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].starts_with("[claude-bridge] [h1] Bootstrap FAILED after ")) << errors[0];
  EXPECT_TRUE(errors[0].ends_with("ms: Session closed unexpectedly")) << errors[0];
}

TEST(RunPrompt, APooledTurnThatFailsEndsItsSession) {
  Companion companion(json{{"turns", {ready_turn(), {{"steps", {{{"exit", 1}}}}}}}});
  EXPECT_EQ(companion.run(turn_args("hello")), failed("Session closed unexpectedly"));
  EXPECT_EQ(companion.warm(), json::array());
  // The key must be neither warm nor still checked out, or later calls for this helper would wait
  // for a session that no longer exists.
  EXPECT_FALSE(get_pool(companion.host.app).checked_out("h1"));
}

TEST(RunPromptEphemeral, StreamsOnlyTheTurnUnderItsMessageIdAndEndsTheProcess) {
  Companion companion(json{
      {"turns",
       {ready_turn(), {{"steps", {{{"text", "Hel"}}, {{"text", "lo"}}}}, {"result", "Hello"}}}}});
  EXPECT_EQ(companion.run(turn_args("hello", {{"ephemeral", true}, {"turnContext", "ctx"}})),
            succeeded("Hello"));
  // The bootstrap's READY is not among the events; only the two pieces of the real turn are
  // streamed.
  EXPECT_EQ(companion.events(),
            (std::vector<std::string>{R"(byo_sub_token {"token":"Hel","message_id":"m1"})",
                                      R"(byo_sub_token {"token":"lo","message_id":"m1"})"}));
  EXPECT_EQ(companion.sent(),
            (std::vector<std::string>{"You are Ada.\n\nAcknowledge with one word: READY",
                                      "[Context update]\nctx\n\nhello"}));
  EXPECT_EQ(
      companion.logged("INFO", "Ephemeral"),
      (std::vector<std::string>{R"([claude-bridge] Ephemeral session for Some("h1"))",
                                R"([claude-bridge] Ephemeral session closed for Some("h1"))"}));
  EXPECT_EQ(companion.warm(), json::array());
}

TEST(RunPromptEphemeral, ReportsFailuresOfBothTurns) {
  struct Case {
    std::string name;
    json turns;
    json args;
    json answer;
    std::vector<std::string> logged;
  };
  // A process that dies in the bootstrap stops the call before the closing line is logged. A lost
  // login there does not stop it: the turn is still sent, meets the same error and reports it
  // without the bootstrap prefix. A null helper id is logged as None.
  const Case cases[] = {
      {"the bootstrap fails: no closing line",
       json::array({{{"steps", {{{"exit", 2}}}}}}),
       turn_args("hello", {{"ephemeral", true}}),
       failed("Ephemeral bootstrap failed: Session closed unexpectedly"),
       {R"([claude-bridge] Ephemeral session for Some("h1"))"}},
      {"a lost login in the bootstrap is the turn's to report",
       json::array({{{"result", "Invalid API key"}}, {{"result", "Invalid API key"}}}),
       turn_args("hello", {{"ephemeral", true}, {"helperId", nullptr}}),
       failed("Invalid API key"),
       {"[claude-bridge] Ephemeral session for None",
        "[claude-bridge] Ephemeral session closed for None"}},
      {"an empty prompt bootstraps plainly",
       json::array({ready_turn(), answer_turn("fine")}),
       turn_args("hello", {{"ephemeral", true}, {"systemPrompt", ""}}),
       succeeded("fine"),
       {R"([claude-bridge] Ephemeral session for Some("h1"))",
        R"([claude-bridge] Ephemeral session closed for Some("h1"))"}},
  };
  for (const auto& c : cases) {
    Companion companion(json{{"turns", c.turns}});
    EXPECT_EQ(companion.run(c.args), c.answer) << c.name;
    EXPECT_EQ(companion.logged("INFO", "Ephemeral"), c.logged) << c.name;
    EXPECT_EQ(companion.warm(), json::array()) << c.name;
  }
  // The companions of the loop are gone by now, so the call is made once more to look at the
  // bootstrap text used for an empty prompt.
  Companion plain(json{{"turns", json::array({ready_turn(), answer_turn("fine")})}});
  plain.run(turn_args("hello", {{"ephemeral", true}, {"systemPrompt", ""}}));
  EXPECT_EQ(plain.sent().front(), "Session initialized. Respond with: READY");
}

TEST(RunPromptConcurrency, ASecondCallWaitsForTheCheckedOutSessionInsteadOfLaunching) {
  Companion companion;
  const auto gate = companion.stand_ins.folders.base() / "release-first-turn";
  // The script is set after construction because the gate lies in the companion's own folder. The
  // bootstrap turn blocks until that file exists, which keeps the session checked out as long as
  // the test needs.
  companion.stand_ins.set_script(
      {{"turns",
        {{{"steps", {{{"wait_for_file", gate.string()}}}}, {"result", "READY"}},
         answer_turn("first")}}});

  auto first = companion.start(turn_args("hello"));
  // Makes sure the first call holds the key before the others start. Otherwise either of them
  // could be the one that launches.
  ASSERT_TRUE(companion.host.pump_until([&] { return companion.launches() == 1; }));
  auto second = companion.start(turn_args("hello too"));
  auto warm_up = companion.start(turn_args(""));

  // A warm-up for a key that is already checked out succeeds at once, even though the gate is
  // still closed. Only a call with a real message waits for the session and then gives up as busy.
  EXPECT_EQ(companion.finish(warm_up), succeeded(""));
  ASSERT_TRUE(companion.host.pump_until([&] { return second->has_value(); }));
  ASSERT_TRUE(second->value().has_value()) << second->value().error();
  // The answer as it crosses the bridge, keys in their order.
  EXPECT_EQ(
      second->value()->dump(),
      R"j({"success":false,"result_text":"","error":"h1 session busy (checked out for >6s)","compaction_pending":false})j");
  EXPECT_FALSE(first->has_value());

  olvy_os::testing::write_file(gate, "");
  EXPECT_EQ(companion.finish(first), succeeded("first"));
  EXPECT_EQ(companion.launches(), 1u);
  EXPECT_EQ(companion.warm(), json::array({"h1"}));
}

TEST(RunPromptConcurrency, BackgroundCallsRunOneAfterTheOther) {
  Companion companion;
  const auto gate = companion.stand_ins.folders.base() / "release-background-turn";
  companion.stand_ins.set_script(
      {{"turns",
        {ready_turn(),
         {{"steps", {{{"wait_for_file", gate.string()}}}}, {"result", "first"}},
         answer_turn("second")}}});
  const json args = turn_args("sweep", {{"helperId", "background-ops"}});

  auto first = companion.start(args);
  // Its turn has reached the tool: the lock is held until it answers.
  ASSERT_TRUE(companion.host.pump_until([&] { return companion.sent().size() == 2; }));
  auto second = companion.start(args);
  // Far longer than the 30 check-out retries: the second waits for the lock, not the session.
  companion.host.pump_until([] { return false; }, milliseconds(100));
  // A helper call would have ended with the busy error by now. This one is still pending, because
  // background calls queue on their lock.
  EXPECT_FALSE(second->has_value());

  olvy_os::testing::write_file(gate, "");
  EXPECT_EQ(companion.finish(first), succeeded("first"));
  EXPECT_EQ(companion.finish(second), succeeded("second"));
  EXPECT_EQ(companion.launches(), 1u);
}

TEST(RunPrompt, WaitsForARunningCompactionAndGivesUpAfter150Seconds) {
  {
    // A second lasts 1 ms here, so the limit of 150 seconds passes in about 150 ms. The key is
    // never taken out of the compacting set, and the call must go on by itself with a warning.
    Companion companion(
        json(), BridgeTimings{.second = milliseconds(1), .compaction_poll = milliseconds(1)});
    testing::pool_stand_in(get_pool(companion.host.app), companion.host.runtime.io(), "h1");
    get_compacting(companion.host.app).insert("h1");
    EXPECT_EQ(companion.run(turn_args("")), succeeded(""));
    EXPECT_EQ(companion.logged("WARN"),
              std::vector<std::string>{
                  "[claude-bridge] [h1] compaction wait exceeded 150s — proceeding"});
  }
  {
    // With seconds at full length the limit can't be reached during the test. The call can
    // therefore only finish because the key is erased, and no warning may appear.
    Companion companion(
        json(), BridgeTimings{.second = milliseconds(1000), .compaction_poll = milliseconds(1)});
    testing::pool_stand_in(get_pool(companion.host.app), companion.host.runtime.io(), "h1");
    get_compacting(companion.host.app).insert("h1");
    auto call = companion.start(turn_args(""));
    companion.host.pump_until([] { return false; }, milliseconds(30));
    EXPECT_FALSE(call->has_value());
    get_compacting(companion.host.app).erase("h1");
    EXPECT_EQ(companion.finish(call), succeeded(""));
    EXPECT_TRUE(companion.logged("WARN").empty());
  }
}

TEST(RunPrompt, RejectsOnlyWhatCannotBeLaunched) {
  Companion companion;
  struct Case {
    json changes;
    json answer;
  };
  // A rejection is a plain string, unlike a failed turn, which is an answer with success set to
  // false. SSH without a host is refused on both the pooled and the ephemeral path, and a null
  // connection counts as none given. The cases share one key, so the last also shows that the
  // refusals did not block it.
  const Case cases[] = {
      {{{"connection", {{"mode", "ssh"}}}}, json("SSH mode requires ssh_host")},
      {{{"connection", {{"mode", "ssh"}}}, {"ephemeral", true}},
       json("SSH mode requires ssh_host")},
      {{{"connection", {{"mode", 1}}}},
       json("invalid args `connection` for command `run_prompt`: invalid type: integer `1`, "
            "expected a string")},
      {{{"connection", nullptr}}, succeeded("ok")},
  };
  for (const auto& c : cases) EXPECT_EQ(companion.run(turn_args("hello", c.changes)), c.answer);
  // The refused launch left no reservation behind.
  EXPECT_EQ(companion.launches(), 1u);
  EXPECT_EQ(companion.warm(), json::array({"h1"}));
}

TEST(RunPrompt, ThroughOlvyInvokePrintsTheTokensThenTheAnswer) {
  testing::StandInFolders stand_ins;
  stand_ins.set_script(
      {{"turns",
        {ready_turn(), {{"steps", {{{"text", "Hel"}}, {{"text", "lo"}}}}, {"result", "Hello"}}}}});
  const json line = {{"cmd", "run_prompt"}, {"args", turn_args("hello")}};
  // Runs the built command-line program as a process of its own and feeds it a single JSON line on
  // its input.
  auto run = olvy_os::testing::run_tool(olvy_os::testing::built_program("tools/olvy-invoke"), {},
                                        line.dump() + "\n");
  EXPECT_EQ(run.exit_code, 0);
  // Whole lines are compared, so this also fixes the order of the keys and that the events are
  // printed before the answer with its sequence number.
  EXPECT_EQ(
      run.lines,
      (std::vector<std::string>{
          R"({"event":"byo_sub_token","payload":{"token":"Hel","message_id":"m1"}})",
          R"({"event":"byo_sub_token","payload":{"token":"lo","message_id":"m1"}})",
          R"({"seq":1,"cmd":"run_prompt","ok":{"success":true,"result_text":"Hello","error":null,"compaction_pending":false}})"}));
}

}  // namespace
}  // namespace olvy_os::claude_bridge
