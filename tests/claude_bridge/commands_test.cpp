/*
 * Runs the session pool's commands and the bridge's window events against real child processes.
 * The tests follow a session from its launch into the pool and out again by a kill, a displacement
 * or a take, then check the process id, the log and the folders on disk. Process ids are read
 * before a session is moved into the pool, because the moved-from object can't be relied on
 * afterwards.
 */
#include "claude_bridge/commands.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "claude_bridge/session_pool.hpp"
#include "pooled.hpp"
#include "stand_in.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

using olvy_os::testing::log_message;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;

// A session with a child and nothing else, for tests that need only a live process. It throws when
// the launch fails, so the test stops there.
Session sleeper() {
  auto child = process::Child::spawn({"sleep", "30"});
  if (!child) throw std::runtime_error(child.error());
  return Session{std::move(*child)};
}

// Gone and reaped: no such process, not even a zombie.
bool reaped(pid_t pid) {
  // Signal 0 delivers nothing and only looks the process up. An unreaped child would still be
  // found, so ESRCH shows that it was waited for as well.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> bridge_messages(const UserFolders& folders, std::string_view level) {
  std::vector<std::string> found;
  const std::string tag = "[olvy_os::claude_bridge][" + std::string(level) + "] ";
  for (const auto& line : folders.log_lines()) {
    if (line.find(tag) != std::string::npos) found.push_back(log_message(line));
  }
  return found;
}

TEST(PoolCommands, WarmSessionsAndKillSessionThroughTheHost) {
  // Declared before the host, so its folders are removed only after the host is gone.
  testing::StandInFolders stand_ins;
  const UserFolders& folders = stand_ins.folders;
  TestHost host;
  auto answer = host.call("get_warm_sessions");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, nlohmann::ordered_json::array());

  auto session = testing::spawn_stand_in(host.runtime.io(), "h1");
  const pid_t pid = session.child.pid();
  const auto mcp_folder = session.mcp_config->folder();
  ASSERT_TRUE(std::filesystem::is_directory(mcp_folder));
  pool_put(host.app.state<SessionPool>(), "h1", std::move(session));

  answer = host.call("get_warm_sessions");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, nlohmann::ordered_json::array({"h1"}));

  // A helper without a pooled session gets the answer false, not an error, and nothing is logged.
  answer = host.call("kill_session", {{"helperId", "h2"}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, false);
  EXPECT_TRUE(bridge_messages(folders, "INFO").empty());

  answer = host.call("kill_session", {{"helperId", "h1"}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, true);
  // Checked straight after the call, without a wait: the command answers only once the process has
  // been reaped.
  EXPECT_TRUE(reaped(pid));
  EXPECT_FALSE(std::filesystem::exists(mcp_folder));
  EXPECT_EQ(bridge_messages(folders, "INFO"),
            std::vector<std::string>{"[claude-bridge] Killed session for deleted companion: h1"});
  EXPECT_TRUE(host.app.state<SessionPool>().keys().empty());
}

TEST(BridgeEvents, ReachEveryWindowThroughTheShell) {
  testing::StandInFolders stand_ins;
  // One turn that streams the text "Hi" and then ends with the same text as its result.
  stand_ins.set_script({{"turns", {{{"steps", {{{"text", "Hi"}}}}, {"result", "Hi"}}}}});
  TestHost host;
  auto slot = std::make_shared<MessageIdSlot>();
  // Set before the turn, because the token event below is expected to carry this id.
  slot->set("m9");
  auto session = spawn_session(host.runtime.io(), ConnectionConfig{}, std::nullopt, slot,
                               events_to_windows(host.app));
  ASSERT_TRUE(session.has_value()) << session.error();
  auto turn = send_turn(session->child.stdin_fd(), *session->turn_rx, "hello", 30);
  ASSERT_TRUE(turn.has_value()) << turn.error();
  // Sent after the turn has returned, so its event is expected second.
  emit_auth_error(events_to_windows(host.app), "m9", "Invalid API key");
  end_session(std::move(*session));
  // Events from other threads reach the shell through the main loop.
  host.pump_until([&] { return host.shell.emitted().size() >= 2; });

  std::vector<std::string> seen;
  for (const auto& event : host.shell.emitted()) {
    // No target means that the event is not aimed at a single window.
    EXPECT_FALSE(event.target.has_value());
    seen.push_back(event.event + " " + event.payload.dump());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(byo_sub_token {"token":"Hi","message_id":"m9"})",
                      R"(byo_auth_error {"message_id":"m9","error":"Invalid API key"})"}));
}

TEST(PoolCommands, KillSessionNeedsAHelperId) {
  TestHost host;
  EXPECT_FALSE(host.call("kill_session").has_value());
}

TEST(PoolPut, ADisplacedSessionIsKilledAndReapedWithOneWarning) {
  UserFolders folders;
  SessionPool pool;
  auto first = sleeper();
  auto second = sleeper();
  const pid_t first_pid = first.child.pid();
  const pid_t second_pid = second.child.pid();
  pool_put(pool, "k", std::move(first));
  // The second put under the same key pushes out the first session; the newer one must survive.
  pool_put(pool, "k", std::move(second));

  EXPECT_TRUE(reaped(first_pid));
  EXPECT_FALSE(reaped(second_pid));
  EXPECT_EQ(bridge_messages(folders, "WARN"),
            std::vector<std::string>{
                "[claude-bridge] [k] pool_put displaced a concurrent session — killing it"});
  auto kept = pool.take("k");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->child.pid(), second_pid);
  // The test owns the session after take() and ends it here, so the child does not run out its 30
  // seconds.
  end_session(std::move(*kept));
}

}  // namespace
}  // namespace olvy_os::claude_bridge
