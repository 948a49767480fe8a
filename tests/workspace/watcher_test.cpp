/*
 * Tests how raw file events become the change events the watcher reports. Most of the rules are
 * checked through WatcherCore with a ScriptedSource and a manual clock, so a test schedules saves
 * by millisecond and reads the exact step at which each event comes out. The InotifyEventSource
 * tests use the real kernel source on real folders, with pump() waiting in real time while the
 * core's clock is still moved by hand. The last test goes through the host command that sets the
 * pause flag in WatcherState.
 */
#include "workspace/watcher.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;

// Hands out exactly the events a test pushes.
class ScriptedSource final : public FileEventSource {
 public:
  std::expected<void, std::string> watch(const fs::path&) override { return {}; }
  // Emptying the queue means an event reaches the core in one step only, as a real source would
  // deliver it.
  std::vector<FileEvent> take() override {
    std::vector<FileEvent> out(events.begin(), events.end());
    events.clear();
    return out;
  }
  std::deque<FileEvent> events;
};

// at_ms is the rig's time at the step that returned the event, not the time of the save that
// caused it.
struct Emitted {
  int at_ms;
  std::string name;
  std::string payload;  // dumped, so the key order is checked too
};

// One watcher over a temporary knowledge and skills folder, stepped every
// 100 ms on a manual clock; `at` schedules actions by milliseconds from the start.
class Rig {
 public:
  Rig() {
    fs::create_directories(knowledge);
    fs::create_directories(skills);
  }

  std::string k(const std::string& rel) const { return knowledge + "/" + rel; }

  // Times must be multiples of 100, because run() looks up only those. Actions given the same time
  // run in the order they were added. They capture the rig's address, so the rig must not be
  // copied or moved once something is scheduled.
  void at(int ms, std::function<void()> action) { actions.emplace(ms, std::move(action)); }
  // The file is written before its event is queued, so the core finds the new text when it takes
  // the event. The arguments are captured by value because the action runs long after this call
  // returns.
  void save(int ms, const std::string& abs, const std::string& text,
            const std::string& action = "modified") {
    at(ms, [this, abs, text, action] {
      fs::create_directories(fs::path(abs).parent_path());
      write_file(abs, text);
      source.events.push_back({action, {abs}});
    });
  }
  void host_write(int ms, const std::string& abs, const std::string& text) {
    at(ms, [this, abs, text] {
      // The cooldown is registered before the write, at the clock time of the action and not of
      // the scheduling.
      state.register_write_cooldown(abs, clock.steady_now());
      write_file(abs, text);
      source.events.push_back({"modified", {abs}});
    });
  }
  void pause(int ms, bool paused) {
    at(ms, [this, paused] { state.set_paused(paused); });
  }

  // Each round runs the actions due, then steps the core, then advances the clock, so an event is
  // taken in the same round as its save. The end time is included. now_ms and the clock move
  // together and keep their values when the call returns.
  std::vector<Emitted> run(int until_ms) {
    std::vector<Emitted> out;
    for (; now_ms <= until_ms; now_ms += 100) {
      auto [first, last] = actions.equal_range(now_ms);
      for (auto it = first; it != last; ++it) it->second();
      for (auto& event : core.step(source, clock.steady_now())) {
        out.push_back({now_ms, event.name, event.payload.dump()});
      }
      clock.advance(100ms);
    }
    return out;
  }

  TempDir dir;
  std::string knowledge = (dir / "knowledge").string();
  std::string skills = (dir / "skills").string();
  WatcherState state;
  ScriptedSource source;
  platform::ManualClock clock;
  // The core is built from the two paths and the state, so it must be declared after them. The
  // folders themselves are made later, in the constructor body.
  WatcherCore core{knowledge, skills, state};
  std::multimap<int, std::function<void()>> actions;
  int now_ms = 0;
};

// The payload is compared as dumped text, so the keys here must stand in the same order as in the
// watcher's own output.
std::string ke(const Rig& rig, const std::string& rel, const std::string& action) {
  return nlohmann::ordered_json{{"abs_path", rig.k(rel)}, {"action", action}, {"path", rel}}.dump();
}

// The quiet time must be more than 500 ms, and steps come every 100 ms. A last save at 300 has had
// exactly 500 ms at 800, which is not enough, so it is sent at 900. In the second row each save
// restarts the wait, and the one at 1600 gives 2200.
TEST(WatcherCore, WaitsForHalfASecondOfQuiet) {
  struct Case {
    const char* name;
    std::vector<int> saves_ms;
    int emitted_at_ms;
  };
  for (const Case& c : std::vector<Case>{
           {"two saves 300 ms apart", {0, 300}, 900},
           {"saves every 400 ms", {0, 400, 800, 1200, 1600}, 2200},
       }) {
    Rig rig;
    for (std::size_t i = 0; i < c.saves_ms.size(); ++i) {
      rig.save(c.saves_ms[i], rig.k("Note.md"), "version " + std::to_string(i));
    }
    auto out = rig.run(4000);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].at_ms, c.emitted_at_ms) << c.name;
    EXPECT_EQ(out[0].payload, ke(rig, "Note.md", "modified")) << c.name;
  }
}

TEST(WatcherCore, CreatedThenEditedBeforeSentIsOneModified) {
  Rig rig;
  // Both events fall within one quiet period, so they merge into one, and the later action
  // replaces created.
  rig.save(0, rig.k("New.md"), "", "created");
  rig.save(200, rig.k("New.md"), "text");
  auto out = rig.run(2000);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].payload, ke(rig, "New.md", "modified"));
}

TEST(WatcherCore, KeepsFoldersAndMarkdownOnly) {
  // The payload is built only when a row is checked, because it contains the temporary path of
  // that row's own rig.
  auto ke_of = [](const char* rel, const char* action) {
    return [rel, action](const Rig& rig) { return ke(rig, rel, action); };
  };
  struct Expect {
    const char* name;
    std::function<std::string(const Rig&)> payload;
  };
  struct Row {
    const char* name;
    std::function<void(Rig&)> act;
    std::vector<Expect> expected;
  };
  // The suffix test is case-sensitive, so Note.MD is dropped. A new folder is reported while it
  // exists on disk. A removed path can be judged by its name alone, so Old is dropped and Note.md
  // is kept.
  const std::vector<Row> rows = {
      {"Note.txt", [](Rig& r) { r.save(0, r.k("Note.txt"), "x", "created"); }, {}},
      {"Note.MD", [](Rig& r) { r.save(0, r.k("Note.MD"), "x", "created"); }, {}},
      {"new sub-folder",
       [](Rig& r) {
         r.at(0, [&r] {
           fs::create_directories(r.k("P"));
           r.source.events.push_back({"created", {r.k("P")}});
         });
       },
       {{"ke_file_changed", ke_of("P", "created")}}},
      {"removed sub-folder",
       [](Rig& r) { r.at(0, [&r] {
                      r.source.events.push_back({"removed", {r.k("Old")}});
                    }); },
       {}},
      {"removed Note.md",
       [](Rig& r) { r.at(0, [&r] {
                      r.source.events.push_back({"removed", {r.k("Note.md")}});
                    }); },
       {{"ke_file_changed", ke_of("Note.md", "removed")}}},
      {"rename A.md to B.md",
       [](Rig& r) {
         r.at(0, [&r] {
           write_file(r.k("B.md"), "moved");
           // One event with two paths becomes two reports, in path order. A.md is reported
           // although no such file exists on disk.
           r.source.events.push_back({"modified", {r.k("A.md"), r.k("B.md")}});
         });
       },
       {{"ke_file_changed", ke_of("A.md", "modified")},
        {"ke_file_changed", ke_of("B.md", "modified")}}},
      {"two folders deep",
       [](Rig& r) { r.save(0, r.k("Projects/Plans/Q3.md"), "plan"); },
       {{"ke_file_changed", ke_of("Projects/Plans/Q3.md", "modified")}}},
      {"skills folder",
       [](Rig& r) { r.save(0, r.skills + "/writer/SKILL.md", "skill"); },
       {{"skill_file_changed",
         [](const Rig& r) {
           // The relative path is taken from the skills folder here, and the event name tells the
           // two folders apart.
           return nlohmann::ordered_json{{"abs_path", r.skills + "/writer/SKILL.md"},
                                         {"action", "modified"},
                                         {"path", "writer/SKILL.md"}}
               .dump();
         }}}},
      {"outside both folders",
       [](Rig& r) { r.save(0, r.dir.path().string() + "/Loose.md", "x"); },
       {}},
  };
  for (const Row& row : rows) {
    Rig rig;
    row.act(rig);
    auto out = rig.run(2000);
    ASSERT_EQ(out.size(), row.expected.size()) << row.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].name, row.expected[i].name) << row.name;
      EXPECT_EQ(out[i].payload, row.expected[i].payload(rig)) << row.name;
    }
  }
}

TEST(WatcherCore, HostWritesAreDroppedForThreeSeconds) {
  Rig rig;
  rig.at(0,
         [&rig] { rig.state.register_write_cooldown(rig.k("Note.md"), rig.clock.steady_now()); });
  // With the cooldown registered at 0, the save at 2900 is inside the three seconds and the one at
  // 3100 is outside. The report comes 600 ms after the latter, at 3700.
  rig.save(2900, rig.k("Note.md"), "echo");
  rig.save(3100, rig.k("Note.md"), "user");
  auto out = rig.run(5000);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].at_ms, 3700);
}

TEST(WatcherCore, UserTextAfterAHostRewriteIsReportedAgain) {
  Rig rig;
  rig.save(0, rig.k("Note.md"), "A");
  rig.host_write(1000, rig.k("Note.md"), "B");
  // The cooldown from 1000 has ended by 4000. This text equals the one last reported, so it is
  // sent only if the host's write in between made the core stop treating A as the known text.
  rig.save(4200, rig.k("Note.md"), "A");
  // The same text saved again with no host write between is not a change.
  rig.save(5500, rig.k("Note.md"), "A");
  auto out = rig.run(7000);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].at_ms, 600);
  // 4200 plus 600 gives 4800. A report for the save at 5500 would come at 6100, well before the
  // run ends.
  EXPECT_EQ(out[1].at_ms, 4800);
}

TEST(WatcherCore, PausedEditsAreNeverSentEarlierOnesAreSentAfter) {
  {
    Rig rig;
    rig.pause(0, true);
    // An edit taken during the pause is discarded, not held, so nothing follows when the pause
    // ends at 1000.
    rig.save(100, rig.k("Note.md"), "while paused");
    rig.pause(1000, false);
    EXPECT_TRUE(rig.run(3000).empty());
  }
  {
    Rig rig;
    rig.save(0, rig.k("Note.md"), "before the pause");
    rig.pause(100, true);
    rig.pause(1500, false);
    auto out = rig.run(3000);
    ASSERT_EQ(out.size(), 1u);
    // The save at 0 would have been due at 600, inside the pause. It is held and leaves in the
    // very step where the pause ends, since its quiet time is long over.
    EXPECT_EQ(out[0].at_ms, 1500);
  }
}

TEST(WatcherCore, FirstChangeAfterLaunchIsSentEvenWithUnchangedText) {
  Rig rig;
  // This write queues no event, so the core has no remembered text for the note when the first
  // event arrives.
  write_file(rig.k("Note.md"), "same as ever");
  rig.at(0, [&rig] { rig.source.events.push_back({"modified", {rig.k("Note.md")}}); });
  rig.at(1000, [&rig] { rig.source.events.push_back({"modified", {rig.k("Note.md")}}); });
  auto out = rig.run(3000);
  // The event at 1000 finds the text already reported at 600, so it adds nothing.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].at_ms, 600);
}

TEST(Sha256Hex, IsLowercaseHex) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The sixth byte of this digest is 01, so the check also covers the leading zero of a byte below
  // 16.
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Steps a core over the real source until `done` holds (at most 10 s).
std::vector<WatcherEvent> pump(WatcherCore& core, FileEventSource& source,
                               platform::ManualClock& clock,
                               const std::function<bool(const std::vector<WatcherEvent>&)>& done) {
  std::vector<WatcherEvent> out;
  // The real wait is 10 ms a step while the core's clock moves 100 ms, so the half second of quiet
  // passes in well under a tenth of a second. If the condition never holds, the events gathered so
  // far are returned and the caller's own checks must fail.
  for (int i = 0; i < 1000 && !done(out); ++i) {
    for (auto& e : core.step(source, clock.steady_now())) out.push_back(std::move(e));
    clock.advance(100ms);
    std::this_thread::sleep_for(10ms);
  }
  return out;
}

std::vector<std::string> paths_of(const std::vector<WatcherEvent>& events) {
  std::vector<std::string> out;
  // Each payload must have a path key, since reading a missing key of a constant JSON object this
  // way is not defined.
  for (const auto& e : events) out.push_back(e.payload["path"].get<std::string>());
  return out;
}

TEST(InotifyEventSource, ReportsFilesInFoldersMadeLaterOnce) {
  TempDir dir;
  const std::string knowledge = (dir / "knowledge").string();
  fs::create_directories(knowledge);
  auto source = InotifyEventSource::create();
  ASSERT_TRUE(source.has_value()) << source.error();
  ASSERT_TRUE((*source)->watch(knowledge).has_value());
  WatcherState state;
  platform::ManualClock clock;
  WatcherCore core(knowledge, (dir / "skills").string(), state);

  // An inotify watch covers one folder, not its subfolders. Deeper and the note can exist before
  // Later is being watched, so the note may be found by a scan, by an event or by both, and must
  // still be reported once.
  fs::create_directories(knowledge + "/Later/Deeper");
  write_file(knowledge + "/Later/Deeper/Note.md", "made at once");
  auto out = pump(core, **source, clock, [](const auto& events) {
    for (const auto& e : events) {
      if (e.payload["path"] == "Later/Deeper/Note.md") return true;
    }
    return false;
  });
  // Quiet for a while longer: nothing more about the note.
  for (int i = 0; i < 20; ++i) {
    for (auto& e : core.step(**source, clock.steady_now())) out.push_back(std::move(e));
    clock.advance(100ms);
  }
  auto paths = paths_of(out);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Later/Deeper/Note.md"), 1)
      << ::testing::PrintToString(paths);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Later"), 1);
}

TEST(InotifyEventSource, RenamedFolderReportsUnderItsNewName) {
  TempDir dir;
  const std::string knowledge = (dir / "knowledge").string();
  fs::create_directories(knowledge + "/Old");
  auto source = InotifyEventSource::create();
  ASSERT_TRUE(source.has_value()) << source.error();
  ASSERT_TRUE((*source)->watch(knowledge).has_value());
  WatcherState state;
  platform::ManualClock clock;
  WatcherCore core(knowledge, (dir / "skills").string(), state);

  fs::rename(knowledge + "/Old", knowledge + "/Renamed");
  // Waiting for the first event makes sure the rename has been processed before the next save. An
  // inotify watch stays with the folder itself when it is renamed, so the path kept for it has to
  // change.
  auto out = pump(core, **source, clock, [](const auto& events) { return !events.empty(); });
  write_file(knowledge + "/Renamed/Plan.md", "saved after the rename");
  auto more = pump(core, **source, clock, [](const auto& events) {
    for (const auto& e : events) {
      if (e.payload["path"] == "Renamed/Plan.md") return true;
    }
    return false;
  });
  auto paths = paths_of(more);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Renamed/Plan.md"), 1)
      << ::testing::PrintToString(paths);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Old/Plan.md"), 0);
}

TEST(InotifyEventSource, FolderMovedOutOfTheTreeIsNoLongerReported) {
  TempDir dir;
  const std::string knowledge = (dir / "knowledge").string();
  fs::create_directories(knowledge + "/Gone");
  auto source = InotifyEventSource::create();
  ASSERT_TRUE(source.has_value()) << source.error();
  ASSERT_TRUE((*source)->watch(knowledge).has_value());
  WatcherState state;
  platform::ManualClock clock;
  WatcherCore core(knowledge, (dir / "skills").string(), state);

  // The kernel watch would move along with the folder, so a save in its new place could still
  // arrive under the old name if the watch were kept.
  fs::rename(knowledge + "/Gone", dir / "Outside");
  write_file(dir / "Outside" / "Plan.md", "saved outside");
  // A save in the tree afterwards marks the point by which the other would have come.
  write_file(knowledge + "/Marker.md", "marker");
  auto more = pump(core, **source, clock, [](const auto& events) {
    for (const auto& e : events) {
      if (e.payload["path"] == "Marker.md") return true;
    }
    return false;
  });
  auto paths = paths_of(more);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Marker.md"), 1)
      << ::testing::PrintToString(paths);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Gone/Plan.md"), 0)
      << ::testing::PrintToString(paths);
}

TEST(InotifyEventSource, MissingFolderCannotBeWatched) {
  TempDir dir;
  auto source = InotifyEventSource::create();
  ASSERT_TRUE(source.has_value());
  EXPECT_FALSE((*source)->watch(dir / "missing").has_value());
}

TEST(SetWatcherPaused, SetsAndClearsTheHostsPauseOnly) {
  olvy_os::testing::TestHost host;
  // The second host is never sent the command, so its flag shows whether the pause state is shared
  // between hosts.
  olvy_os::testing::TestHost other;
  // The last round leaves the first host paused, which gives the check on the other host something
  // to differ from.
  for (bool paused : {true, false, true}) {
    auto answer = host.call("set_watcher_paused", {{"paused", paused}});
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer, nullptr);
    EXPECT_EQ(host.app.state<WatcherState>().paused(), paused);
  }
  EXPECT_FALSE(other.app.state<WatcherState>().paused());
  // A text value is refused with an error and is not read as true.
  EXPECT_FALSE(host.call("set_watcher_paused", {{"paused", "yes"}}).has_value());
}

}  // namespace
}  // namespace olvy_os::workspace
