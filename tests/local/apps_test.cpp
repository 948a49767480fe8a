/*
 * Checks how running applications are listed, recognised as the product's own, and searched,
 * against simulated Macs described in JSON. Each test builds a small scenario from app and window
 * entries, hands its services to the function and compares names or process ids. Two rules recur:
 * an app without a name is left out of lists and searches, and order by lower-cased name settles
 * ties.
 */
#include "local/apps.hpp"

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"
#include "platform/unavailable.hpp"

namespace olvy_os::local::apps {
namespace {

using nlohmann::json;
using olvy_os::testing::simulated_mac;

// A null name or bundle id leaves the key out altogether, which is how the tests describe a
// nameless helper or an app without a bundle.
json app(const char* name, const char* bundle_id, int pid) {
  json entry = {{"pid", pid}};
  if (name) entry["name"] = name;
  if (bundle_id) entry["bundle_id"] = bundle_id;
  return entry;
}

json window(int pid, int layer) {
  return {{"pid", pid}, {"layer", layer}, {"bounds", {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}}}};
}

// Keeps the order it is given, since order is what the callers check.
std::vector<std::string> names(const std::vector<RunningApp>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.name);
  return out;
}

// Both comparisons cover the whole text: a longer bundle id or a name with something added does
// not match. Either one alone is enough, so a foreign bundle id with the product's name still
// counts as own.
TEST(IsSelfApp, MatchesTheBundleIdOrTheTrimmedProductNameIgnoringAsciiCase) {
  struct Case {
    std::optional<std::string_view> bundle_id;
    std::string_view name;
    bool expected;
  };
  for (auto [bundle_id, name, expected] : {
           Case{"COM.VEZIRA.APP", "Anything", true},
           Case{"com.vezira.app", "", true},
           Case{std::nullopt, "  olvy os ", true},
           Case{"com.vezira.dev", "Olvy OS", true},
           Case{"com.vezira.dev", "Olvy", false},
           Case{std::nullopt, "Olvy OS 2", false},
           Case{"com.vezira.app.helper", "Helper", false},
       }) {
    EXPECT_EQ(is_self_app(bundle_id, name), expected)
        << bundle_id.value_or("(none)") << " / \"" << name << "\"";
  }
}

// The last two names both become "été" in lower case, so process 3 stays ahead of 7 as in the
// input. The nameless process 2 is gone, which leaves seven of eight.
TEST(RunningApps, LeavesOutNamelessAppsAndSortsStablyByLowerCasedName) {
  auto mac = simulated_mac(
      {{"apps",
        {app("Zoom", "us.zoom", 1), app(nullptr, "com.example.helper", 2), app("Été", nullptr, 3),
         app("apple Notes", "x.a", 4), app("Code Helper", "x.ch", 5), app("Code", "x.c", 6),
         app("ÉTÉ", "x.e2", 7), app("Mail", "com.apple.mail", 8)}}});
  auto apps = running_apps(mac->running_applications());
  // "é" is two bytes above every ASCII letter; equal lower-cased names keep the system's order.
  EXPECT_EQ(names(apps), (std::vector<std::string>{"apple Notes", "Code", "Code Helper", "Mail",
                                                   "Zoom", "Été", "ÉTÉ"}));
  EXPECT_EQ(apps[5], (RunningApp{"Été", std::nullopt, 3}));
}

// The second A directly follows the same id 1 and is dropped. C also has id 1, but B stands
// between them, so it stays.
TEST(RunningApps, DropsARepeatedProcessIdOnlyWhenItFollowsTheSameId) {
  auto ordered = order_by_name({RunningApp{"A", {}, 1}, RunningApp{"A", {}, 1},
                                RunningApp{"B", {}, 2}, RunningApp{"C", {}, 1}});
  EXPECT_EQ(ordered, (std::vector<RunningApp>{{"A", {}, 1}, {"B", {}, 2}, {"C", {}, 1}}));
}

// Process 12 has no bundle id and is recognised by its trimmed name, 13 by its bundle id alone; 11
// is neither.
TEST(SelfPidsIn, PutsTheOwnProcessFirstThenOtherInstances) {
  std::vector<RunningApp> apps{{"Olvy OS", "com.vezira.app", 10},
                               {"Mail", "com.apple.mail", 11},
                               {"olvy os ", std::nullopt, 12},
                               {"Helper", "COM.VEZIRA.APP", 13}};
  EXPECT_EQ(self_pids_in(apps, 10), (std::vector<std::int64_t>{10, 12, 13}));
  // The own process id is given even when the list of apps does not contain it.
  EXPECT_EQ(self_pids_in({{"Mail", "com.apple.mail", 11}}, 77), (std::vector<std::int64_t>{77}));
}

TEST(FrontmostApp, AnswersTheSystemsFrontAppWhenItHasAName) {
  json apps = {app("Olvy OS", "com.vezira.app", 5), app(nullptr, "x.helper", 6)};
  EXPECT_EQ(
      frontmost_app(simulated_mac({{"apps", apps}, {"frontmost_pid", 5}})->running_applications()),
      (RunningApp{"Olvy OS", "com.vezira.app", 5}));
  // Process 6 is in front but has no name, so there is no answer; the next app is not taken in its
  // place.
  EXPECT_EQ(
      frontmost_app(simulated_mac({{"apps", apps}, {"frontmost_pid", 6}})->running_applications()),
      std::nullopt);
  EXPECT_EQ(frontmost_app(simulated_mac({{"apps", apps}})->running_applications()), std::nullopt);
}

TEST(FrontmostOtherApp, SkipsOwnMenuBarExcludedAndUnnamedWindows) {
  auto mac = simulated_mac({{"apps",
                             {app("Olvy OS", "com.vezira.app", 5), app(nullptr, "x.helper", 6),
                              app("Notes", "com.apple.Notes", 7), app("Mail", "com.apple.mail", 8),
                              app("Safari", "com.apple.Safari", 9)}},
                            {"windows",
                             {window(5, 0),
                              window(7, 24),
                              window(6, 0),
                              window(99, 0),
                              window(8, 0),
                              {{"pid", 9}, {"layer", 0}}}}});
  // The windows are tried in the order given: 5 is excluded, 7 lies on layer 24 instead of 0, 6
  // has no name and 99 belongs to no listed app, so 8 is the first that fits. The next check
  // excludes 8 instead, yet 5 is still skipped, so the product's own app is recognised by more
  // than the process id passed in.
  EXPECT_EQ(frontmost_other_app(mac->running_applications(), mac->windows(), 5),
            (RunningApp{"Mail", "com.apple.mail", 8}));
  // Bounds do not matter: Safari's window has none.
  EXPECT_EQ(frontmost_other_app(mac->running_applications(), mac->windows(), 8),
            (RunningApp{"Safari", "com.apple.Safari", 9}));
  // The only app here is Notes, and its one window is on layer 24, so no window is left to choose.
  EXPECT_EQ(
      frontmost_other_app(simulated_mac({{"apps", {app("Notes", "n", 7)}}})->running_applications(),
                          mac->windows(), 5),
      std::nullopt);
}

// Two processes share the first bundle id. One is still launching, the other has no flag and
// counts as finished, and one finished instance is enough. That instance has no name, which does
// not matter for this question.
TEST(IsFinishedLaunching, TellsNotRunningLaunchingAndFinished) {
  auto mac = simulated_mac({{"apps",
                             {{{"name", "Safari"},
                               {"bundle_id", "com.apple.Safari"},
                               {"pid", 1},
                               {"finished_launching", false}},
                              {{"bundle_id", "com.apple.Safari"}, {"pid", 2}},
                              {{"name", "Notes"},
                               {"bundle_id", "com.apple.Notes"},
                               {"pid", 3},
                               {"finished_launching", false}}}}});
  EXPECT_EQ(is_finished_launching(mac->running_applications(), "com.apple.Safari"),
            LaunchState::finished_launching);
  EXPECT_EQ(is_finished_launching(mac->running_applications(), "com.apple.Notes"),
            LaunchState::launching);
  EXPECT_EQ(is_finished_launching(mac->running_applications(), "com.apple.safari.beta"),
            LaunchState::not_running);
  // Upper and lower case count here, unlike in find_app, where a bundle id matches in any case.
  EXPECT_EQ(is_finished_launching(mac->running_applications(), "com.apple.notes"),
            LaunchState::not_running);
}

// Each kind of match is tried on all apps before the next weaker kind. The app named
// "com.apple.safari" comes first in name order, but the bundle id match on process 1 wins. For
// "notes" both names match as prefixes, and "notes a" sorts ahead of "Notes B", so 7 is found
// although 6 is listed first.
TEST(FindApp, PrefersBundleIdThenExactNameThenPrefixThenSubstring) {
  struct Case {
    const char* label;
    json apps;
    const char* query;
    std::optional<std::int64_t> pid;
  };
  json safari = app("Safari", "com.apple.Safari", 1);
  const Case cases[] = {
      {"bundle id ignoring case", {safari}, "com.apple.safari", 1},
      {"trimmed name in capitals", {safari}, "  SAFARI ", 1},
      {"prefix", {safari}, "saf", 1},
      {"substring", {safari}, "far", 1},
      {"bundle id beats an app named like it",
       {app("com.apple.safari", "x.impostor", 2), safari},
       "com.apple.safari",
       1},
      {"exact name beats substring", {app("Xcode", "x.x", 3), app("Code", "x.c", 4)}, "code", 4},
      {"prefix beats substring", {app("Xcode", "x.x", 3), app("Codex", "x.cx", 5)}, "code", 5},
      {"first in name order within a pass",
       {app("Notes B", "x.b", 6), app("notes a", "x.a", 7)},
       "notes",
       7},
      {"full Unicode lower-casing", {app("Éditeur", "x.ed", 8)}, "ÉDIT", 8},
      {"apps without a name are never found",
       {app(nullptr, "x.nameless", 9)},
       "x.nameless",
       std::nullopt},
      {"no match", {safari}, "chrome", std::nullopt},
  };
  for (const auto& [label, apps, query, pid] : cases) {
    auto found = find_app(simulated_mac({{"apps", apps}})->running_applications(), query);
    // Only the process id is compared, since it is unique within each case.
    EXPECT_EQ(found ? std::optional(found->pid) : std::nullopt, pid) << label;
  }
}

TEST(FindApp, FindsNothingForABlankQueryWithoutAskingTheSystem) {
  platform::Unavailable system;  // any enumeration would throw
  EXPECT_EQ(find_app(system, ""), std::nullopt);
  // A no-break space counts as blank too, so trimming has to go beyond ASCII and must happen
  // before the apps are listed.
  EXPECT_EQ(find_app(system, " \t\u00A0"), std::nullopt);
}

}  // namespace
}  // namespace olvy_os::local::apps
