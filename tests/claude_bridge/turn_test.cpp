#include "claude_bridge/turn.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "claude_bridge/launch.hpp"
#include "stand_in.hpp"

namespace olvy_os::claude_bridge {
namespace {

using testing::StandInFolders;

// The stand-in tool running with both readers on a small runtime of its own.
class LiveTool {
 public:
  // The script has to be in place before the child starts. SIGPIPE is ignored for the whole
  // process, so writing to a tool that has already quit gives an error instead of ending the test
  // run. The thread starts last: a throw before that point leaves no thread to join, and the
  // destructor does not run.
  explicit LiveTool(const nlohmann::json& script, std::string message_id = "m1") {
    folders.set_script(script);
    slot->set(std::move(message_id));
    ::signal(SIGPIPE, SIG_IGN);
    auto command = build_spawn_command(ConnectionConfig{}, std::nullopt);
    if (!command) throw std::runtime_error(command.error());
    auto started = process::Child::start(*command);
    if (!started) throw std::runtime_error(started.error());
    child.emplace(std::move(*started));
    // The callback runs on the io thread, hence the lock shared with seen(). Each event becomes
    // its name, a space and compact JSON; ordered_json keeps the keys in the order they were
    // added, so the tests can compare plain strings.
    out_reader = spawn_stdout_reader(
        io, child->take_stdout(),
        [this](std::string name, nlohmann::ordered_json payload) {
          std::lock_guard lock(events_mutex);
          events.push_back(name + " " + payload.dump());
        },
        turns, slot);
    err_reader = spawn_stderr_reader(io, child->take_stderr(), child->pid());
    thread = std::thread([this] { io.run(); });
  }

  // The order matters: the work guard must go before the join, or io.run() would never return and
  // the join would hang. Joining here also ends the thread before the members it uses are
  // destroyed.
  ~LiveTool() {
    out_reader.abort();
    err_reader.abort();
    child->kill_and_wait();
    work.reset();
    thread.join();
  }

  TurnOutcome turn(std::string_view text, std::uint64_t seconds = 1000) {
    return send_turn(child->stdin_fd(), *turns, text, seconds, timings);
  }

  std::vector<std::string> seen() {
    std::lock_guard lock(events_mutex);
    return events;
  }

  StandInFolders folders;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  std::shared_ptr<TurnChannel> turns = std::make_shared<TurnChannel>();
  std::shared_ptr<MessageIdSlot> slot = std::make_shared<MessageIdSlot>();
  std::optional<process::Child> child;
  ReaderHandle out_reader;
  ReaderHandle err_reader;
  std::thread thread;
  // Shortens the waits: a turn given 30 seconds counts 30 units of 10 ms, about 300 ms of real
  // time.
  BridgeTimings timings{std::chrono::milliseconds(10)};
  std::mutex events_mutex;
  std::vector<std::string> events;
};

nlohmann::json turn_of(nlohmann::json steps, const std::string& result) {
  return {{"steps", std::move(steps)}, {"result", result}};
}

TEST(SendTurn, WritesExactlyOneLineOfCompactJson) {
  LiveTool tool(nlohmann::json{{"turns", {turn_of(nlohmann::json::array(), "fine")}}});
  // The text holds quotes, a backslash, a real line feed and a two-byte UTF-8 character. The line
  // feed must reach the tool as the escape \n, since a raw one would split the message in two.
  auto outcome = tool.turn("He said \"hi\" \\ \n\xC3\xA9");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->final_text, "fine");
  auto inputs = tool.folders.journal("input");
  ASSERT_EQ(inputs.size(), 1u);
  // The journal holds the line without its line feed; a second line would be a second entry.
  EXPECT_EQ(inputs[0]["line"],
            "{\"message\":{\"content\":\"He said \\\"hi\\\" \\\\ \\n\xC3\xA9\",\"role\":\"user\"},"
            "\"type\":\"user\"}");
}

TEST(SendTurn, StreamsUnderTheSlotAndEmptiesItAfterTheResult) {
  LiveTool tool(
      nlohmann::json{{"turns",
                      {turn_of({{{"text", "Hel"}}, {{"tool", nullptr}}, {{"text", "lo"}}}, "Hello"),
                       turn_of({{{"text", "quiet"}}}, "quiet")}}});
  auto first = tool.turn("one");
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(first->final_text, "Hello");
  EXPECT_EQ(tool.slot->get(), "");
  // Nothing refills the slot before this turn, so its text "quiet" comes back only in the outcome.
  // The three events expected below all belong to the first turn.
  auto second = tool.turn("two");
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->final_text, "quiet");
  EXPECT_EQ(tool.seen(),
            (std::vector<std::string>{R"(byo_sub_token {"token":"Hel","message_id":"m1"})",
                                      R"(byo_sub_tool_use {"message_id":"m1","tool_name":"tool"})",
                                      R"(byo_sub_token {"token":"lo","message_id":"m1"})"}));
}

TEST(SendTurn, AnswersTheWaysATurnCanFail) {
  // A closed session answers as closed at once; only the silent one waits out its time (30 units,
  // named in its message). The closed cases get a long wait so a slow exit of the tool is not
  // taken for a time-out.
  const struct {
    nlohmann::json turn;
    std::uint64_t wait;
    std::string error;
  } cases[] = {
      {{{"steps", {{{"text", "par"}}, {{"exit", 3}}}}}, 3000, "Session closed unexpectedly"},
      {{{"steps", {{{"raw_hex", "ff fe"}}}}, {"result", "never read"}},
       3000,
       "Session closed unexpectedly"},
      {{{"steps", nlohmann::json::array()}, {"answer", false}}, 30, "Turn timed out after 30s"},
      {{{"steps", nlohmann::json::array()}, {"result", "Overloaded"}, {"is_error", true}},
       3000,
       "Overloaded"},
  };
  // A new tool for each case, because the first two leave their session closed.
  for (const auto& c : cases) {
    LiveTool tool(nlohmann::json{{"turns", {c.turn}}});
    auto outcome = tool.turn("go", c.wait);
    ASSERT_FALSE(outcome.has_value()) << c.turn.dump();
    EXPECT_EQ(outcome.error(), c.error) << c.turn.dump();
  }
}

// Flagged is_error like the "Overloaded" case above, yet the turn succeeds and carries the
// sentence in auth_error. The login text is not streamed as a token either: an error event and a
// closing event take its place.
TEST(SendTurn, ALostLoginComesBackInTheResult) {
  LiveTool tool(nlohmann::json{{"turns",
                                {{{"steps", {{{"text", "Please run /login"}}}},
                                  {"result", "Please run /login"},
                                  {"is_error", true}}}}});
  auto outcome = tool.turn("hi");
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->auth_error, "Please run /login");
  EXPECT_EQ(tool.seen(), (std::vector<std::string>{
                             R"(byo_auth_error {"message_id":"m1","error":"Please run /login"})",
                             R"(byo_sub_content_done {"token":"","message_id":"m1"})"}));
}

}  // namespace
}  // namespace olvy_os::claude_bridge
