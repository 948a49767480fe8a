/*
 * Exercises SessionPool with real child processes and asks the operating system afterwards whether
 * they are gone. Sessions enter the pool through put, leave it through take, check_out or
 * take_if_exited, and must then be ended or put back by whoever holds them. Cleanup is a coroutine
 * that the tests run to its end on an event loop of its own. The last test repeats cleanup with
 * sessions whose output readers are running on another thread.
 */
#include "claude_bridge/session_pool.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "pooled.hpp"
#include "stand_in.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

using olvy_os::testing::log_message;
using olvy_os::testing::UserFolders;

// The sleep is long enough to be alive throughout a test, and it ends by itself should a failed
// test leave it behind. A failed spawn throws, which fails the test at once.
Session stand_in() {
  auto child = process::Child::spawn({"sleep", "30"});
  if (!child) throw std::runtime_error(child.error());
  return Session{std::move(*child)};
}

// Signal 0 delivers nothing and just asks whether the pid exists. A process that has exited but
// was not reaped still exists in this sense, so ESRCH proves both steps. errno is read only after
// kill has failed.
bool gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// No work guard is held, so run() returns once the coroutine has nothing left to do; callers can
// check the results right after.
void run_cleanup(SessionPool& pool) {
  asio::io_context io;
  asio::co_spawn(io, cleanup_all_sessions(pool), asio::detached);
  io.run();
}

// Keeps the bridge's own INFO lines, in log order, and drops whatever other modules or levels
// wrote.
std::vector<std::string> bridge_messages(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::claude_bridge][INFO] ") != std::string::npos) {
      found.push_back(log_message(line));
    }
  }
  return found;
}

TEST(SessionPool, PutHandsBackTheSessionItDisplaced) {
  SessionPool pool;
  auto first = stand_in();
  const pid_t first_pid = first.child.pid();
  EXPECT_FALSE(pool.put("helper-1", std::move(first)).has_value());
  // The pool does not end the session it replaces: it moves out to the caller, who has to end it.
  auto displaced = pool.put("helper-1", stand_in());
  ASSERT_TRUE(displaced.has_value());
  EXPECT_EQ(displaced->child.pid(), first_pid);
  end_session(std::move(*displaced));
  EXPECT_TRUE(gone(first_pid));

  EXPECT_EQ(pool.keys(), std::vector<std::string>{"helper-1"});
  // Taking moves the session out, so a second take of the same key finds nothing.
  auto taken = pool.take("helper-1");
  ASSERT_TRUE(taken.has_value());
  EXPECT_FALSE(pool.take("helper-1").has_value());
  EXPECT_TRUE(pool.keys().empty());
  end_session(std::move(*taken));
}

TEST(SessionPool, CleanupKillsAndReapsEveryPooledProcessThenLogsTheCount) {
  UserFolders folders;
  SessionPool pool;
  auto a = stand_in();
  auto b = stand_in();
  // The pids are read before the sessions are moved into the pool, as they are needed after
  // cleanup has consumed them.
  const pid_t pids[] = {a.child.pid(), b.child.pid()};
  pool.put("companion-a", std::move(a));
  pool.put("companion-b", std::move(b));

  run_cleanup(pool);

  for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << "process " << pid;
  EXPECT_TRUE(pool.keys().empty());
  auto messages = bridge_messages(folders);
  // Stops the test on a wrong count, since the sort below reaches two elements in.
  ASSERT_EQ(messages.size(), 3u);
  // The two sessions may be cleaned up in either order, so just their lines are sorted. The count
  // line stays where it was logged and must be third.
  std::sort(messages.begin(), messages.begin() + 2);
  EXPECT_EQ(messages[0], "[claude-bridge] Cleaned up session: companion-a");
  EXPECT_EQ(messages[1], "[claude-bridge] Cleaned up session: companion-b");
  EXPECT_EQ(messages[2], "[claude-bridge] All 2 sessions cleaned up");
}

TEST(SessionPool, CleanupOfAnEmptyPoolLogsOnlyTheClosingLine) {
  UserFolders folders;
  SessionPool pool;
  run_cleanup(pool);
  EXPECT_EQ(bridge_messages(folders),
            std::vector<std::string>{"[claude-bridge] All 0 sessions cleaned up"});
}

// Walks one key through its states: free, reserved, pooled, checked out and free again. reserve
// succeeds in the free state alone, which keeps two launches from starting a process for one key.
TEST(SessionPool, AKeyWithASessionAnywhereIsNeverReservedForASecondLaunch) {
  SessionPool pool;
  // Nothing at all: the first reservation wins, the second does not.
  EXPECT_TRUE(pool.reserve("k"));
  EXPECT_TRUE(pool.checked_out("k"));
  EXPECT_FALSE(pool.reserve("k"));
  // Pooling the bootstrapped session ends the check-out.
  pool.put("k", stand_in());
  // The check-out mark is gone, but the pooled session now blocks the reservation instead.
  EXPECT_FALSE(pool.checked_out("k"));
  EXPECT_FALSE(pool.reserve("k"));

  // Taken out for a turn: still not free to launch another.
  auto turn = pool.check_out("k");
  ASSERT_TRUE(turn.has_value());
  EXPECT_TRUE(pool.checked_out("k"));
  EXPECT_FALSE(pool.check_out("k").has_value());
  EXPECT_FALSE(pool.reserve("k"));
  // keys() lists what lies in the pool; a checked-out key is not among them, although it is still
  // taken.
  EXPECT_TRUE(pool.keys().empty());

  // Ended instead of put back: the key is free again.
  end_session(std::move(*turn));
  // Ending the session does not tell the pool anything, so the key has to be released separately.
  pool.release("k");
  EXPECT_FALSE(pool.checked_out("k"));
  EXPECT_TRUE(pool.reserve("k"));
  pool.release("k");
}

TEST(SessionPool, AHolderEndsOrReturnsItsSessionOnEveryPath) {
  SessionPool pool;
  pool.put("kept", stand_in());
  pool.put("dropped", stand_in());
  pid_t dropped_pid = 0;
  {
    // After put_back the holder has nothing left to end, and leaving the scope must not disturb
    // the session now in the pool.
    CheckedOut kept(pool, "kept", pool.check_out("kept"));
    kept.put_back();
    CheckedOut dropped(pool, "dropped", pool.check_out("dropped"));
    // The pid is noted while the holder still owns the session; its destructor ends the process at
    // the closing brace.
    dropped_pid = dropped.session().child.pid();
    ASSERT_TRUE(pool.reserve("booting"));
    // A holder made without a session covers a reserved key whose launch has not produced one yet.
    // Its destructor just frees the key.
    CheckedOut reservation(pool, "booting");
  }
  EXPECT_EQ(pool.keys(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(gone(dropped_pid));
  for (const char* key : {"kept", "dropped", "booting"}) {
    EXPECT_FALSE(pool.checked_out(key)) << key;
  }
  end_session(std::move(*pool.take("kept")));
}

TEST(SessionPool, OnlyAnExitedPooledProcessIsTakenOutByTheLivenessTest) {
  SessionPool pool;
  pool.put("alive", stand_in());
  auto child = process::Child::spawn({"sh", "-c", "exit 3"});
  ASSERT_TRUE(child.has_value());
  // Exited but not yet reaped, as a process killed from outside is.
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the process unreaped, so the status 3 is still there for
  // the pool to collect. The loop repeats the call when it returns early with an error, such as an
  // interruption by a signal.
  while (::waitid(P_PID, static_cast<id_t>(child->pid()), &info, WEXITED | WNOWAIT) != 0) {
  }
  pool.put("exited", Session{std::move(*child)});

  // A running process and an unknown key give the same empty answer, and the running one stays in
  // the pool, as the keys below show.
  EXPECT_FALSE(pool.take_if_exited("alive").has_value());
  EXPECT_FALSE(pool.take_if_exited("absent").has_value());
  auto exited = pool.take_if_exited("exited");
  ASSERT_TRUE(exited.has_value());
  EXPECT_EQ(exited->status, 3);
  EXPECT_EQ(pool.keys(), std::vector<std::string>{"alive"});
  end_session(std::move(exited->session));
  end_session(std::move(*pool.take("alive")));
}

TEST(SessionPool, EndingASessionWhoseProcessAlreadyExitedIsClean) {
  auto child = process::Child::spawn({"true"});
  ASSERT_TRUE(child.has_value());
  const pid_t pid = child->pid();
  while (!child->try_wait()) ::usleep(1000);
  // try_wait has already reported the exit here, so end_session meets a child with nothing left to
  // stop.
  end_session(Session{std::move(*child)});
  EXPECT_TRUE(gone(pid));
}

}  // namespace
}  // namespace olvy_os::claude_bridge

namespace olvy_os::claude_bridge {
namespace {

TEST(SessionPool, CleanupReapsLiveToolSessionsWhoseReadersRun) {
  testing::StandInFolders stand_ins;
  asio::io_context io;
  // The guard keeps run() from returning while no reader has work pending, so the thread is there
  // for each session spawned below.
  auto work = asio::make_work_guard(io);
  std::thread runner([&] { io.run(); });
  SessionPool pool;
  std::vector<pid_t> pids;
  std::vector<std::filesystem::path> mcp_folders;
  for (const char* key : {"a", "b"}) {
    auto session = testing::spawn_stand_in(io, key);
    pids.push_back(session.child.pid());
    // The folder's path is copied out now, because the session is moved into the pool and its MCP
    // folder must be gone after cleanup.
    mcp_folders.push_back(session.mcp_config->folder());
    // The reader is live: a turn goes through it.
    auto turn = send_turn(session.child.stdin_fd(), *session.turn_rx, "hi", 30);
    ASSERT_TRUE(turn.has_value()) << turn.error();
    EXPECT_EQ(turn->final_text, "ok");
    pool_put(pool, key, std::move(session));
  }

  // Cleanup runs on this thread with its own loop while the readers stay on the runner thread, so
  // the two have to cooperate across loops.
  run_cleanup(pool);

  for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << "process " << pid;
  for (const auto& folder : mcp_folders) EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  // One start for each of the two keys: neither the turns nor the cleanup launched another
  // process.
  EXPECT_EQ(stand_ins.journal("start").size(), 2u);
  // The guard must go before the join, or run() would never return and the join would wait
  // forever.
  work.reset();
  runner.join();
}

}  // namespace
}  // namespace olvy_os::claude_bridge
