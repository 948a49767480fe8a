/*
 * Checks the state behind a screen watch without running a capture loop: the process-wide session,
 * the merging of captured frames and the list of app notes. Tests install a session with
 * replace_session, act on it through end_session or merge_pass, and read the outcome from
 * current_status and session_notes. A test keeps its own pointer to the stop flag, so it can see
 * when a loop would be told to leave. The session outlives a test body, so each test that uses it
 * installs a fresh one first.
 */
#include "local/watch/session.hpp"

#include <thread>

#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include "support/user_folders.hpp"

namespace olvy_os::local::watch {
namespace {

using olvy_os::testing::UserFolders;

// Filters on the module tag, the INFO level and the fixed start of the sentence, so other log
// lines written during a test do not disturb the count.
std::vector<std::string> stop_lines(const UserFolders& folders) {
  std::vector<std::string> found;
  for (const auto& line : folders.log_lines()) {
    if (line.find("[olvy_os::local::watch][INFO] [machine] watch stopped — ") !=
        std::string::npos) {
      found.push_back(olvy_os::testing::log_message(line));
    }
  }
  return found;
}

Session active_session(std::shared_ptr<std::atomic<bool>> stop_flag) {
  Session session;
  session.stop_flag = std::move(stop_flag);
  session.interval_ms = 1000;
  return session;
}

// The fingerprint is computed from the frame itself, so it comes after the picture has been moved
// in.
CachedFrame frame(std::size_t monitor, std::optional<std::string> png, std::uint64_t at) {
  CachedFrame made;
  made.monitor = monitor;
  made.label = "monitor " + std::to_string(monitor);
  made.png_base64 = std::move(png);
  made.captured_at_ms = at;
  made.fingerprint = fingerprint(made);
  return made;
}

TEST(WatchSession, EndingKeepsTheFirstReasonAndLogsItOnce) {
  UserFolders folders;
  auto stop_flag = std::make_shared<std::atomic<bool>>(false);
  replace_session(active_session(stop_flag));
  end_session("the Olvy OS window was closed");
  // The second ending comes from another thread, because the first reason must hold across threads
  // and not just within one. The join makes sure it has run before the checks.
  std::thread other([] { end_session("Olvy OS quit"); });
  other.join();

  EXPECT_TRUE(stop_flag->load());
  EXPECT_EQ(current_status().ended_reason, "the Olvy OS window was closed");
  EXPECT_EQ(stop_lines(folders),
            std::vector<std::string>{"[machine] watch stopped — the Olvy OS window was closed"});
}

TEST(WatchSession, ANewSessionStartsWithoutAReason) {
  UserFolders folders;
  replace_session(active_session(std::make_shared<std::atomic<bool>>(false)));
  end_session("first");
  auto stop_flag = std::make_shared<std::atomic<bool>>(false);
  replace_session(active_session(stop_flag));
  EXPECT_FALSE(stop_flag->load());
  EXPECT_TRUE(current_status().active);
  EXPECT_FALSE(current_status().ended_reason.has_value());
  end_session("second");
  EXPECT_EQ(current_status().ended_reason, "second");
}

TEST(WatchSession, AnUnchangedPictureKeepsItsChangeNumberWhileItsTimeMoves) {
  std::vector<CachedFrame> frames;
  EXPECT_TRUE(merge_tick(frames, {frame(1, "AAAA", 10), frame(2, "BBBB", 10)}));
  ASSERT_EQ(frames.size(), 2u);
  const std::uint64_t first = frames[0].change_seq;
  EXPECT_GT(first, 0u);
  // Change numbers come from one sequence shared by the monitors: if monitor 1 gets n in this
  // tick, monitor 2 gets n + 1.
  EXPECT_EQ(frames[1].change_seq, first + 1);

  // Monitor 2 is missing from this tick, so its cached frame stays with time 10. The same picture
  // on monitor 1 moves only its time, and merge_tick answers false.
  EXPECT_FALSE(merge_tick(frames, {frame(1, "AAAA", 20)}));
  EXPECT_EQ(frames[0].change_seq, first);
  EXPECT_EQ(frames[0].captured_at_ms, 20u);
  EXPECT_EQ(frames[1].captured_at_ms, 10u);

  EXPECT_TRUE(merge_tick(frames, {frame(1, "AAAA", 30), frame(2, "CCCC", 30)}));
  EXPECT_EQ(frames[0].change_seq, first);
  // The quiet tick before used up no number, so the next change gets first + 2.
  EXPECT_EQ(frames[1].change_seq, first + 2);
  EXPECT_EQ(frames[1].png_base64, "CCCC");
}

TEST(WatchSession, FingerprintsTellImagesRefusalsAndNothingApart) {
  CachedFrame refused;
  refused.refused = "Not captured";
  CachedFrame empty;
  EXPECT_NE(fingerprint(frame(1, "AAAA", 0)), fingerprint(refused));
  EXPECT_NE(fingerprint(frame(1, "AAAA", 0)), fingerprint(frame(1, "AAAB", 0)));
  // Monitor, label and time differ here while the picture is the same, so none of the three may
  // enter the fingerprint.
  EXPECT_EQ(fingerprint(frame(1, "AAAA", 0)), fingerprint(frame(2, "AAAA", 9)));
  EXPECT_NE(fingerprint(empty), fingerprint(refused));
}

TEST(WatchSession, NotesMergeRepeatsAndKeepTheNewestFourHundred) {
  std::vector<WatchNote> notes;
  record_note(notes, {"Notes", 1, 1});
  // The same app on the same monitor as the latest note replaces its time, 1 with 2, instead of
  // adding an entry. A missing app name merges in the same way below.
  record_note(notes, {"Notes", 2, 1});
  EXPECT_EQ(notes, (std::vector<WatchNote>{{"Notes", 2, 1}}));
  record_note(notes, {"Notes", 3, 2});
  record_note(notes, {std::nullopt, 4, 2});
  record_note(notes, {std::nullopt, 5, 2});
  EXPECT_EQ(notes,
            (std::vector<WatchNote>{{"Notes", 2, 1}, {"Notes", 3, 2}, {std::nullopt, 5, 2}}));

  notes.clear();
  // Adds 401 notes, "app 0" to "app 400". The one over the limit pushes out the oldest, which
  // leaves "app 1" at the front.
  for (std::uint64_t i = 0; i < max_notes + 1; ++i) {
    record_note(notes, {"app " + std::to_string(i), i, 1});
  }
  ASSERT_EQ(notes.size(), max_notes);
  EXPECT_EQ(notes.front().app, "app 1");
  EXPECT_EQ(notes.back().app, "app 400");
}

TEST(WatchSession, AChangeOnAnotherMonitorIsNotedUnderTheFirstCapturedOne) {
  platform::ManualClock clock;
  auto stop_flag = std::make_shared<std::atomic<bool>>(false);
  replace_session(active_session(stop_flag));
  ASSERT_TRUE(merge_pass(stop_flag, {frame(1, "AAAA", 1), frame(2, "BBBB", 1)}, "Notes", clock));
  ASSERT_TRUE(
      merge_pass(stop_flag, {frame(1, "AAAA", 2), frame(2, "CCCC", 2)}, "Sketchbook", clock));
  // Nothing in the pictures changed in this pass, so "Pixel" leaves no note although the app is
  // new. The pass still counts as captured, which gives 3 captures but 2 changes.
  ASSERT_TRUE(merge_pass(stop_flag, {frame(1, "AAAA", 3), frame(2, "CCCC", 3)}, "Pixel", clock));
  auto notes = session_notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].app, "Sketchbook");
  EXPECT_EQ(notes[1].monitor, 1u);
  WatchStatus status = current_status();
  EXPECT_EQ(status.frames_captured, 3u);
  EXPECT_EQ(status.changes_seen, 2u);

  // A loop whose session was replaced merges nothing into the new one.
  replace_session(active_session(std::make_shared<std::atomic<bool>>(false)));
  EXPECT_FALSE(merge_pass(stop_flag, {frame(1, "DDDD", 4)}, "Notes", clock));
  EXPECT_EQ(current_status().frames_captured, 0u);
  // Drops the session so that nothing from this test stays active for the next one.
  std::optional<std::string> actor;
  stop_session(actor);
}

}  // namespace
}  // namespace olvy_os::local::watch
