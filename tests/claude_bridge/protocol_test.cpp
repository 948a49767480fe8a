/*
 * Feeds hand-built output lines to StdoutLineReader and checks the events and turn outcomes that
 * come back, next to direct tests of turn_line, find_strip_marker and classify_auth_failure. The
 * helpers delta and result build single JSON lines, run pushes a list of them through one reader,
 * and dumped turns the events into strings that compare in one go. The reader carries state from
 * line to line and from turn to turn, so the order of the lines in a list is part of what each
 * test checks.
 */
#include "claude_bridge/protocol.hpp"

#include <gtest/gtest.h>

namespace olvy_os::claude_bridge {
namespace {

// The text goes through the JSON library, which escapes quotes and newlines, and dump() without an
// indent stays on one line, as a line reader needs.
std::string delta(std::string_view text) {
  nlohmann::json line = {
      {"type", "stream_event"},
      {"event",
       {{"type", "content_block_delta"}, {"delta", {{"type", "text_delta"}, {"text", text}}}}}};
  return line.dump();
}

// Works on a copy of the fields and sets the type last, so a "type" among the fields could not
// turn the line into something else.
std::string result(const nlohmann::json& fields) {
  nlohmann::json line = fields;
  line["type"] = "result";
  return line.dump();
}

// Runs `lines` through one reader with a slot holding `id`, emptied after each
// outcome as the session's reader does; collects events and outcomes.
struct Run {
  std::vector<BridgeEvent> events;
  std::vector<std::expected<TurnResult, std::string>> outcomes;
};

// With the default arguments the slot holds m1 before and after an outcome. A test that must tell
// two turns apart passes a different next_id, and an empty id stands for an empty slot.
Run run(const std::vector<std::string>& lines, std::string id = "m1",
        const std::string& next_id = "m1") {
  StdoutLineReader reader;
  Run out;
  for (const auto& line : lines) {
    // The lambda captures id by reference, so the assignment below is what the reader sees from
    // the next line on.
    auto effects = reader.handle_line(line, [&] { return id; });
    for (auto& event : effects.events) out.events.push_back(std::move(event));
    if (effects.outcome) {
      // Errors are stored as well as values, and both kinds of outcome move the slot on to
      // next_id.
      out.outcomes.push_back(*effects.outcome);
      id = next_id;
    }
  }
  return out;
}

// The payload is compared as dumped text, so key order counts: token is expected before
// message_id, which is not alphabetical order.
std::vector<std::string> dumped(const std::vector<BridgeEvent>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) out.push_back(event.name + " " + event.payload.dump());
  return out;
}

TEST(TurnLine, EscapesTheTextAndKeepsKeysInByteOrder) {
  // Sorted keys put content before role and message before type. The two bytes of the accented
  // letter pass through unescaped, and the closing newline is part of the returned text.
  EXPECT_EQ(turn_line("He said \"hi\" \\ \n\xC3\xA9"),
            "{\"message\":{\"content\":\"He said \\\"hi\\\" \\\\ \\n\xC3\xA9\",\"role\":\"user\"},"
            "\"type\":\"user\"}\n");
}

// The offset is where the marker itself begins. In "hi\n---\n\n**User**" the first newline is at 2
// and the answer is 3, the first dash. The same rule line followed by a plain "User:" is no
// marker.
TEST(FindStripMarker, AnswersTheEarliestMarker) {
  const struct {
    std::string text;
    std::optional<std::size_t> at;
  } cases[] = {
      {"plain answer", std::nullopt},
      {"ab## Current Session State", 2},
      {"x## Working Memory ## Conversation Summary", 1},
      {"hi\n---\n\n**User**: more", 3},
      {"hi\n---\nUser: more", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_strip_marker(c.text), c.at) << c.text;
}

// "run /login" has 10 characters. After 150 letters it ends at 160 and is found; after 195 it
// would end at 205, so the first 200 characters cut it short. The multibyte case ends at character
// 110 but byte 210, which shows that characters are counted. A match ignores case and answers with
// the trimmed first line, in its own spelling.
TEST(ClassifyAuthFailure, LooksOnlyAtTheFirst200Characters) {
  const std::string filler(150, 'a');
  std::string multibyte;  // 100 characters in 200 bytes: the phrase is inside the head
  for (int i = 0; i < 100; ++i) multibyte += "\xC3\xA9";
  const struct {
    std::string text;
    std::optional<std::string> line;
  } cases[] = {
      {"  Invalid API key \r\nPlease run /login", "Invalid API key"},
      {"Please RUN /LOGIN", "Please RUN /LOGIN"},
      {filler + "run /login", filler + "run /login"},
      {std::string(195, 'a') + "run /login", std::nullopt},
      {multibyte + "run /login", multibyte + "run /login"},
      {"all good", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_auth_failure(c.text), c.line) << c.text;
}

// The broken line, the empty line and the system line between the deltas give neither an event nor
// an outcome, and the stream carries on after them.
TEST(StdoutLineReader, StreamsDeltasUnderTheSlotsMessageId) {
  auto out = run({delta("Hel"), "not json", "", delta("lo"), R"({"type":"system"})",
                  result({{"result", "Hello"}})});
  EXPECT_EQ(dumped(out.events),
            (std::vector<std::string>{R"(byo_sub_token {"token":"Hel","message_id":"m1"})",
                                      R"(byo_sub_token {"token":"lo","message_id":"m1"})"}));
  ASSERT_EQ(out.outcomes.size(), 1u);
  EXPECT_EQ(out.outcomes[0], (TurnResult{"Hello", std::nullopt, 0}));
}

TEST(StdoutLineReader, AnEmptySlotSendsNothingButStillAnswers) {
  const std::string tool_start =
      R"({"type":"stream_event","event":{"type":"content_block_start","content_block":{"type":"tool_use"}}})";
  // Without a message id there is nothing to address events to, yet the text is still gathered:
  // "Hi" and "run /login" join into the line reported as auth_error. The result text READY comes
  // back as an empty final_text.
  auto out = run({delta("Hi"), tool_start, delta("run /login"), result({{"result", "READY"}})}, "");
  EXPECT_TRUE(out.events.empty());
  ASSERT_EQ(out.outcomes.size(), 1u);
  ASSERT_TRUE(out.outcomes[0].has_value());
  EXPECT_EQ(out.outcomes[0]->final_text, "");
  EXPECT_EQ(out.outcomes[0]->auth_error, "Hirun /login");
}

TEST(StdoutLineReader, AMarkerSplitAcrossDeltasStopsTheTurnThenTheNextTurnStreams) {
  // The first delta holds only part of "## Session Summary", so it has already gone out when the
  // second completes the marker. From there the turn sends one closing event and drops the rest,
  // "more" included. The result line ends that state, and "Next" streams under m2.
  auto out = run({delta("Answer\n## Sess"), delta("ion Summary\nx"), delta("more"),
                  result({{"result", "Answer"}}), delta("Next")},
                 "m1", "m2");
  EXPECT_EQ(
      dumped(out.events),
      (std::vector<std::string>{R"(byo_sub_token {"token":"Answer\n## Sess","message_id":"m1"})",
                                R"(byo_sub_content_done {"token":"","message_id":"m1"})",
                                R"(byo_sub_token {"token":"Next","message_id":"m2"})"}));
}

TEST(StdoutLineReader, ALostLoginStopsStreamingAndTravelsInTheResult) {
  // The error is fixed at the delta that completes the phrase, so " now" is not added to it. The
  // outcome carries it even though the result line itself says "ok".
  auto early = run({delta("Please run /login"), delta(" now"), result({{"result", "ok"}})});
  EXPECT_EQ(
      dumped(early.events),
      (std::vector<std::string>{R"(byo_auth_error {"message_id":"m1","error":"Please run /login"})",
                                R"(byo_sub_content_done {"token":"","message_id":"m1"})"}));
  ASSERT_TRUE(early.outcomes.at(0).has_value());
  EXPECT_EQ(early.outcomes[0]->auth_error, "Please run /login");

  // Here the phrase starts after 200 characters, outside the checked head, so it streams as an
  // ordinary token.
  auto late = run({delta(std::string(200, 'a')), delta("run /login")});
  ASSERT_EQ(late.events.size(), 2u);
  EXPECT_EQ(late.events[1].name, "byo_sub_token");
}

// Replies arrive a character at a time: a marker or a login failure that
// only completes many tokens in, or after a long clean reply, is still seen,
// and each turn starts its checks afresh.
TEST(StdoutLineReader, ChecksSeeTextAssembledOneCharacterAtATime) {
  // Splits by byte, so the texts must be ASCII: half of a two-byte character is invalid UTF-8, and
  // dump() throws on that.
  const auto one_by_one = [](std::string_view text) {
    std::vector<std::string> lines;
    for (char c : text) lines.push_back(delta(std::string(1, c)));
    return lines;
  };
  const auto last_event = [](const auto& out) { return out.events.back().name; };

  // The marker's beginning lies 5000 characters and many deltas before its last character, so a
  // check of each delta alone would miss it.
  auto marker = one_by_one(std::string(5000, 'x') + "\n---\n\n**User**:");
  EXPECT_EQ(last_event(run(marker)), "byo_sub_content_done");

  // 190 letters and the 10 of the phrase make exactly 200, the last position that still counts.
  // One more letter makes 201, and the final character goes out as a plain token.
  auto login_at_the_edge = one_by_one(std::string(190, 'a') + "run /login");
  EXPECT_EQ(last_event(run(login_at_the_edge)), "byo_sub_content_done");
  auto login_past_the_edge = one_by_one(std::string(191, 'a') + "run /login");
  EXPECT_EQ(last_event(run(login_past_the_edge)), "byo_sub_token");

  // The first turn alone is longer than the 200-character head. If the gathered text were kept
  // past the result line, the phrase of the second turn would lie beyond the head and go unseen.
  auto two_turns = one_by_one(std::string(300, 'a'));
  two_turns.push_back(result({{"result", "fine"}}));
  for (auto& line : one_by_one("run /login")) two_turns.push_back(line);
  auto out = run(two_turns);
  EXPECT_EQ(out.events.back().name, "byo_sub_content_done");
  EXPECT_EQ(out.events.at(out.events.size() - 2).name, "byo_auth_error");
}

TEST(StdoutLineReader, AToolStartIsReportedByNameOrAsTool) {
  auto start = [](const nlohmann::json& block) {
    return nlohmann::json{{"type", "stream_event"},
                          {"event", {{"type", "content_block_start"}, {"content_block", block}}}}
        .dump();
  };
  // A tool block without a name is reported as "tool", and the text block gives no event, so three
  // lines make two events.
  auto out = run({start({{"type", "tool_use"}, {"name", "Read"}}), start({{"type", "tool_use"}}),
                  start({{"type", "text"}})});
  EXPECT_EQ(dumped(out.events), (std::vector<std::string>{
                                    R"(byo_sub_tool_use {"message_id":"m1","tool_name":"Read"})",
                                    R"(byo_sub_tool_use {"message_id":"m1","tool_name":"tool"})"}));
}

TEST(StdoutLineReader, ResultLinesGiveTheTurnsOutcome) {
  using Outcome = std::expected<TurnResult, std::string>;
  // Text from a marker on is cut, a closing READY is removed, and the blanks left at the end go
  // too. A result that is not a string counts as empty, and a negative or fractional cache count
  // as 0. An error line gives an error with its text, or a fixed message when that is empty; a
  // login failure is the exception and gives a value with auth_error set.
  const struct {
    nlohmann::json fields;
    Outcome outcome;
  } cases[] = {
      {{{"result", "Short answer\n\n## Session Summary\nx"}}, TurnResult{"Short answer", {}, 0}},
      {{{"result", "READY"}}, TurnResult{"", {}, 0}},
      {{{"result", "Done \n READY"}}, TurnResult{"Done", {}, 0}},
      {{{"result", 5}}, TurnResult{"", {}, 0}},
      {{{"result", "a"}, {"usage", {{"cache_read_input_tokens", 1234}}}},
       TurnResult{"a", {}, 1234}},
      {{{"result", "a"}, {"usage", {{"cache_read_input_tokens", -3}}}}, TurnResult{"a", {}, 0}},
      {{{"result", "a"}, {"usage", {{"cache_read_input_tokens", 2.5}}}}, TurnResult{"a", {}, 0}},
      {{{"result", "Overloaded"}, {"is_error", true}}, std::unexpected("Overloaded")},
      {{{"result", ""}, {"is_error", true}}, std::unexpected("Claude Code reported an error.")},
      {{{"result", "Please run /login"}, {"is_error", true}},
       TurnResult{"Please run /login", "Please run /login", 0}},
  };
  for (const auto& c : cases) {
    auto out = run({result(c.fields)});
    ASSERT_EQ(out.outcomes.size(), 1u);
    EXPECT_EQ(out.outcomes[0], c.outcome) << c.fields.dump();
  }
}

}  // namespace
}  // namespace olvy_os::claude_bridge
