/*
 * Checks how a spoken or typed app name becomes an activation, a new window or a launch, and which
 * names are refused. Most tests edit a copy of the default scenario, run it through the
 * command-line runner, and compare the answer, the journal of system actions and the indicator
 * events. A running app is brought forward and asked for a window if it has no ordinary one;
 * otherwise the installed apps are searched by name and bundle id. Later tests call the search and
 * the opening function directly, with fakes for folder contents and for an app that quits midway.
 */
#include "local/act/open_app.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "command/app.hpp"
#include "local/driving_fixture.hpp"
#include "platform/sim/scenario.hpp"

// Opening applications as the interface calls it: olvy-invoke and the real
// dispatcher on the built-in scenario, changed per test and written to a file,
// with the test's folder as HOME so $HOME/Applications can hold bundles.
namespace olvy_os::local::act {
namespace {

using nlohmann::json;
using olvy_os::testing::call;
using olvy_os::testing::InvokeRun;
using olvy_os::testing::TempDir;

const std::string stop_text =
    "The user hit STOP — no more actions run on this Mac until they resume from the driving "
    "indicator.";

// Each test has its own temporary folder, which serves as home, as configuration folder and as the
// place for the scenario file. Paths under home therefore have to be built at run time.
class OpenApp : public ::testing::Test {
 protected:
  std::string home_apps() const { return (home / "Applications").string(); }

  // The built-in scenario after `change`, run through olvy-invoke.
  InvokeRun run(
      const std::vector<json>& lines, const std::function<void(json&)>& change = [](json&) {}) {
    // Every call starts again from the default scenario, so a change made for one case does not
    // leak into the next. The file is overwritten each time, but the home folder stays the same
    // within a test.
    json scenario = platform::default_scenario_json();
    change(scenario);
    const auto file = (home / "scenario.json").string();
    olvy_os::testing::write_file(file, scenario.dump());
    return olvy_os::testing::sort_invoke_lines(olvy_os::testing::invoke_lines(home, lines, file));
  }

  // The answer of the last call, "refused: …" for an error.
  static std::string last_answer(const InvokeRun& run) {
    // Gives readable text instead of calling back() on an empty list, so a run without an answer
    // fails as an ordinary mismatch.
    if (run.answers.empty()) return "<no answer>";
    const auto& last = run.answers.back();
    return last.contains("ok") ? last["ok"].get<std::string>()
                               : "refused: " + last["err"].get<std::string>();
  }

  // The journal as "kind detail" lines: "activate 304", "open /path", "launch /path".
  static std::vector<std::string> acts(const InvokeRun& run) {
    // Entries of other kinds are left out. An empty result therefore means no activation, open or
    // launch, which is a weaker statement than an empty journal.
    std::vector<std::string> out;
    for (const auto& entry : run.journal) {
      const std::string kind = entry["kind"];
      if (kind == "activate") out.push_back("activate " + std::to_string(entry["pid"].get<int>()));
      if (kind == "open") out.push_back("open " + entry["target"].get<std::string>());
      if (kind == "launch") out.push_back("launch " + entry["path"].get<std::string>());
    }
    return out;
  }

  static json open(const std::string& app) {
    return call("local_open_app", {{"app", app}, {"actor", "Juno"}});
  }

  // Adds an entry to the scenario's list only; no bundle is created on disk.
  static void install(json& scenario, const std::string& path, const std::string& bundle_id) {
    scenario["installed"].push_back(
        {{"path", path}, {"bundle_id", bundle_id}, {"icon", "#123456"}});
  }

  TempDir home;
};

TEST_F(OpenApp, BringsARunningAppWithAWindowForward) {
  auto run = this->run({open("TextEdit")});
  EXPECT_EQ(last_answer(run), "Brought TextEdit to the front.");
  // A window already exists, so activation is enough and nothing is opened.
  EXPECT_EQ(acts(run), std::vector<std::string>{"activate 304"});
  EXPECT_EQ(
      run.payloads("olvy-driving"),
      (std::vector<json>{
          {{"active", true}, {"action", "Opening TextEdit"}, {"stopped", false}, {"actor", "Juno"}},
          {{"active", false}, {"action", ""}, {"stopped", false}, {"actor", "Juno"}}}));
}

// Activation comes first in each case that gets past the identity check. Without an ordinary
// window the bundle is then opened and the app activated a second time, as long as its path is
// known.
TEST_F(OpenApp, ARunningAppWithoutAnOrdinaryWindowIsAskedForANewOne) {
  struct Case {
    std::string name;
    std::function<void(json&)> change;
    std::string answer;
    std::vector<std::string> acts;
  };
  const Case cases[] = {
      {"TextEdit",
       [](json& s) {
         // Moves the app's windows to a layer too high to count as ordinary, so the app is treated
         // as having none. The later case with layer 8 stays on the ordinary side.
         for (auto& w : s["windows"]) {
           if (w["pid"] == 304) w["layer"] = 24;
         }
       },
       "Opened a new TextEdit window.",
       {"activate 304", "open /System/Applications/TextEdit.app", "activate 304"}},
      // Layer 8 still counts as an ordinary window.
      {"TextEdit",
       [](json& s) {
         for (auto& w : s["windows"]) {
           if (w["pid"] == 304) w["layer"] = 8;
         }
       },
       "Brought TextEdit to the front.",
       {"activate 304"}},
      // Running, no window, and no bundle path known.
      {"Ledger",
       [](json& s) {
         // With no path there is nothing to open, so the app is only activated and the answer
         // claims no new window.
         s["apps"].push_back(
             {{"name", "Ledger"}, {"bundle_id", "com.example.ledger"}, {"pid", 900}});
       },
       "Brought Ledger to the front.",
       {"activate 900"}},
      {"Helper",
       [](json& s) {
         // The entry has no bundle id, so the refusal comes before the activation and the list of
         // acts stays empty.
         s["apps"].push_back({{"name", "Helper"}, {"pid", 901}});
       },
       "refused: \"Helper\" has no bundle identifier, so its identity can't be verified — "
       "refusing to act on it.",
       {}},
      {"TextEdit",
       [](json& s) {
         for (auto& w : s["windows"]) {
           if (w["pid"] == 304) w["layer"] = 24;
         }
         // The failure is keyed by bundle path. The first activation has already happened and
         // stays in the journal, while the failed open adds no entry and the second activation is
         // skipped.
         s["open_failures"] = {
             {"/System/Applications/TextEdit.app", "open exited with status 1: boom"}};
       },
       "refused: Could not open a TextEdit window: open exited with status 1: boom",
       {"activate 304"}},
  };
  for (const auto& c : cases) {
    auto run = this->run({open(c.name)}, c.change);
    EXPECT_EQ(last_answer(run), c.answer) << c.name;
    EXPECT_EQ(acts(run), c.acts) << c.answer;
    // Refused cases are held to this too, so the indicator is turned off again after a failure.
    EXPECT_EQ(run.payloads("olvy-driving").size(), 2u) << c.answer;
  }
}

TEST_F(OpenApp, LaunchesTheInstalledAppTheQueryMeans) {
  // Sets up the competing matches: two names starting with foo in different folders, a file that
  // is not an application, and a bundle outside the searched folders that can be reached only by
  // its id.
  const auto with_foos = [this](json& s) {
    install(s, "/Applications/Foobar.app", "com.example.foobar");
    install(s, home_apps() + "/Foo.app", "com.example.foo");
    install(s, home_apps() + "/Notes Helper.txt", "com.example.notshown");
    install(s, "/Volumes/Tools/Registered.app", "com.example.registered");
  };
  struct Case {
    std::string query;
    std::string answer;
    std::string launched;
  };
  // Names are trimmed and compared without regard to case. For example, "  FOOB " becomes foob,
  // which equals neither stem but begins foobar, while bar is only contained in it. A full bundle
  // id also matches in another case when the app lies in a searched folder.
  const Case cases[] = {
      // An equal stem in the last folder beats a prefix in the first.
      {"foo", "Launched Foo.", home_apps() + "/Foo.app"},
      {"  FOOB ", "Launched Foobar.", "/Applications/Foobar.app"},
      {"bar", "Launched Foobar.", "/Applications/Foobar.app"},
      {"COM.example.FOO", "Launched Foo.", home_apps() + "/Foo.app"},
      // Only the system's registry knows this one.
      {"com.example.registered", "Launched Registered.", "/Volumes/Tools/Registered.app"},
      {"Notes", "Launched Notes.", "/System/Applications/Notes.app"},
  };
  for (const auto& c : cases) {
    auto run = this->run({open(c.query)}, with_foos);
    EXPECT_EQ(last_answer(run), c.answer) << c.query;
    // A successful launch leaves two journal entries with the same path, the open and then the
    // launch.
    EXPECT_EQ(acts(run), (std::vector<std::string>{"open " + c.launched, "launch " + c.launched}))
        << c.query;
  }
  // The message quotes the trimmed name, and the empty journal shows that nothing was tried.
  auto missing = this->run({open(" Quill ")}, with_foos);
  EXPECT_EQ(last_answer(missing), "refused: No app matching \"Quill\" is running or installed.");
  EXPECT_TRUE(missing.journal.empty());
}

TEST_F(OpenApp, ABlankNameIsRefusedBetweenTheIndicatorPair) {
  auto run = this->run({call("local_open_app", {{"app", "   "}})});
  EXPECT_EQ(last_answer(run), "refused: No app was named.");
  // The indicator text uses the name as given, so the three blanks follow the space after Opening.
  // The call names no actor, so the events carry no such key.
  EXPECT_EQ(run.payloads("olvy-driving"),
            (std::vector<json>{{{"active", true}, {"action", "Opening    "}, {"stopped", false}},
                               {{"active", false}, {"action", ""}, {"stopped", false}}}));
  EXPECT_TRUE(run.journal.empty());
}

TEST_F(OpenApp, OffLimitsAppsAreNeverActivatedOrLaunched) {
  const std::string off_limits = "refused: " + std::string(off_limits_text);
  // Removes the running process with pid 305 and leaves the installed entry, so the name has to be
  // resolved through the search instead of the running list.
  const auto terminal_quit = [](json& s) {
    json apps = json::array();
    for (auto& a : s["apps"]) {
      if (a["pid"] != 305) apps.push_back(a);
    }
    s["apps"] = apps;
  };
  struct Case {
    std::string query;
    std::function<void(json&)> change;
  };
  // The refusal must be the same whether the app is found running, by its installed name or by its
  // bundle id; covering only one of these routes would leave the others open.
  const Case cases[] = {
      {"Terminal", [](json&) {}},         // running
      {"Terminal", terminal_quit},        // installed, not running
      {"System Settings", [](json&) {}},  // installed
      {"com.apple.Terminal", terminal_quit},
  };
  for (const auto& c : cases) {
    auto run = this->run({open(c.query)}, c.change);
    EXPECT_EQ(last_answer(run), off_limits) << c.query;
    EXPECT_TRUE(run.journal.empty()) << c.query;
  }
}

TEST_F(OpenApp, SystemRefusalsAreReportedInTheirOwnWords) {
  auto declined = run({open("Safari")}, [](json& s) {
    for (auto& a : s["apps"]) {
      // Makes the simulated system turn the activation down. The journal stays empty because only
      // an activation that took place is recorded.
      if (a["pid"] == 303) a["refuses_activation"] = true;
    }
  });
  EXPECT_EQ(last_answer(declined), "refused: macOS declined to bring that app forward.");
  EXPECT_TRUE(declined.journal.empty());

  const std::string foo = home_apps() + "/Foo.app";
  auto failed = run({open("Foo")}, [&](json& s) {
    install(s, foo, "com.example.foo");
    // The failure is tied to this exact path, and its text has to reach the user unchanged after
    // the app's name.
    s["open_failures"] = {{foo, "open exited with status 1: LSOpenURLsWithRole() failed"}};
  });
  EXPECT_EQ(
      last_answer(failed),
      "refused: Could not launch Foo: open exited with status 1: LSOpenURLsWithRole() failed");
  EXPECT_TRUE(acts(failed).empty());

  auto unreadable = run({open("Quill")}, [](json& s) {
    // An entry with a path but no bundle id: the search by name finds it, and the launch is then
    // refused because its identity cannot be read.
    s["installed"].push_back({{"path", "/Applications/Quill.app"}});
  });
  EXPECT_EQ(last_answer(unreadable),
            "refused: \"Quill\" has no readable bundle identifier — refusing to launch it.");
  EXPECT_TRUE(unreadable.journal.empty());
}

TEST_F(OpenApp, StopRefusesBeforeTheIndicator) {
  auto run = this->run({call("local_panic_stop", json::object()), open("TextEdit")});
  EXPECT_EQ(last_answer(run), "refused: " + stop_text);
  // The single event belongs to the stop command. An on and off pair for TextEdit would mean the
  // stop was checked too late.
  EXPECT_EQ(run.payloads("olvy-driving"),
            (std::vector<json>{{{"active", false}, {"action", "stopped"}, {"stopped", true}}}));
  EXPECT_TRUE(run.journal.empty());
}

// The search itself, over a machine whose folders answer from a table.
class ListedApps final : public platform::InstalledApps {
 public:
  // A folder missing from this table answers with an error, not with an empty list, so the search
  // also meets unreadable folders.
  std::map<std::string, std::vector<std::string>> folders;
  std::map<std::string, std::string> ids;
  std::map<std::string, std::string> registered;
  // Records each folder request in order, including those that fail, and keeps growing until a
  // test clears it.
  std::vector<std::string> asked;

  std::expected<std::vector<std::string>, std::string> folder_entries(
      std::string_view folder) override {
    asked.emplace_back(folder);
    auto it = folders.find(std::string(folder));
    if (it == folders.end()) return std::unexpected(std::string("unreadable"));
    return it->second;
  }
  std::optional<std::string> bundle_id_at(std::string_view path) override {
    auto it = ids.find(std::string(path));
    if (it == ids.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> application_path_for_bundle_id(std::string_view id) override {
    // The lookup is exact, so an id in another case is not found here, unlike the comparison with
    // ids read from bundles.
    auto it = registered.find(std::string(id));
    if (it == registered.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> default_web_browser_path() override { return std::nullopt; }
  std::optional<platform::Bitmap> icon_bitmap(std::string_view, double) override {
    return std::nullopt;
  }
};

TEST(ResolveInstalledApp, SearchesTheFoldersInOrderWithEachPassOverAllOfThem) {
  olvy_os::testing::UserFolders user;
  const auto home_apps = (user.home() / "Applications").string();
  ListedApps apps;
  // Only three of the six folders searched are listed. In the first, the text file, the upper-case
  // extension and the name with nothing before the extension must all be passed over.
  apps.folders = {
      {"/Applications",
       {"/Applications/Zed Mail.app", "/Applications/readme.txt", "/Applications/Mailer.APP",
        "/Applications/.app"}},
      {"/System/Applications", {"/System/Applications/Mail.app"}},
      {home_apps, {home_apps + "/Mail.app", home_apps + "/Mailbox.app"}},
  };
  apps.ids = {{"/Applications/Zed Mail.app", "com.example.ZedMail"}};
  apps.registered = {{"com.example.Elsewhere", "/Volumes/X/Elsewhere.app"}};

  // Candidates keep the folder order and the order within each folder, which later settles ties
  // between equally good matches.
  EXPECT_EQ(installed_app_candidates(apps),
            (std::vector<std::string>{"/Applications/Zed Mail.app", "/System/Applications/Mail.app",
                                      home_apps + "/Mail.app", home_apps + "/Mailbox.app"}));
  // The unreadable folders between the readable ones do not end the search, and the user's own
  // folder comes last.
  EXPECT_EQ(apps.asked,
            (std::vector<std::string>{"/Applications", "/Applications/Utilities",
                                      "/System/Applications", "/System/Applications/Utilities",
                                      "/System/Cryptexes/App/System/Applications", home_apps}));

  // Each kind of match runs over all candidates before a weaker kind is tried. For mail, Zed Mail
  // comes first in the list but only contains the word, so the first exact stem wins, which is the
  // system's Mail ahead of the one in the user's folder.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"mail", "/System/Applications/Mail.app"},  // equal before any prefix
      {" MAILB ", home_apps + "/Mailbox.app"},
      {"zed", "/Applications/Zed Mail.app"},
      {"d m", "/Applications/Zed Mail.app"},  // contained
      {"com.example.zedmail", "/Applications/Zed Mail.app"},
      {"com.example.Elsewhere", "/Volumes/X/Elsewhere.app"},
      {"com.example.elsewhere", std::nullopt},  // the registry is asked in the given case
      {"mailer", std::nullopt},                 // ".APP" is not an application
      {"readme", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& [query, expected] : cases) {
    EXPECT_EQ(resolve_installed_app_path(apps, query), expected) << query;
  }

  // A relative home adds no folder to the search, so Mailbox is no longer found and only the fixed
  // folders are asked.
  user.set("HOME", "relative/home");
  // The searches above have added their own requests, which would spoil the count below.
  apps.asked.clear();
  EXPECT_EQ(resolve_installed_app_path(apps, "mailbox"), std::nullopt);
  EXPECT_EQ(apps.asked.size(), std::size(application_folders));
}

TEST(PickAppCandidate, TestsTheLowerCasedStem) {
  const std::vector<std::string> candidates = {"/A/Über Notes.app", "/A/Notes.app"};
  // Returns the first candidate that passes the given test. The first path contains notes but does
  // not equal it, so the second is chosen here; with the contains test below, otes fits both and
  // the first wins. The search text is already in lower case, and the second check shows that the
  // stem's Ü is lowered as well.
  EXPECT_EQ(pick_app_candidate(candidates, "notes", &stem_equals), "/A/Notes.app");
  EXPECT_EQ(pick_app_candidate(candidates, "über", &stem_starts_with), "/A/Über Notes.app");
  EXPECT_EQ(pick_app_candidate(candidates, "otes", &stem_contains), "/A/Über Notes.app");
  EXPECT_EQ(pick_app_candidate(candidates, "otes", &stem_equals), std::nullopt);
}

// An application that quits between being found and being activated.
class QuitsWhenAsked final : public platform::RunningApplications {
 public:
  explicit QuitsWhenAsked(platform::RunningApplications& real) : real_(real) {}
  std::vector<platform::RunningApplication> running_applications() override {
    return real_.running_applications();
  }
  std::optional<platform::RunningApplication> frontmost_application() override {
    return real_.frontmost_application();
  }
  std::optional<platform::RunningApplication> application_with_pid(std::int32_t) override {
    return std::nullopt;
  }
  // Still passed on to the real one, so an activation made by mistake would reach the simulated
  // machine and its journal.
  bool activate_application(std::int32_t pid) override { return real_.activate_application(pid); }
  std::int32_t own_pid() override { return real_.own_pid(); }

 private:
  platform::RunningApplications& real_;
};

TEST(OpenAppImpl, AnAppThatQuitMeanwhileIsNotActivated) {
  olvy_os::testing::UserFolders user;
  olvy_os::testing::TestHost host;
  QuitsWhenAsked quitting(host.machine.running_applications);
  platform::Services machine = host.machine;
  // The services are matched by position, so the order must follow the type's own; the replaced
  // one has to stand exactly where the running applications belong.
  platform::Services changed{machine.displays,  machine.windows,        machine.screen_capture,
                             quitting,          machine.installed_apps, machine.accessibility,
                             machine.input,     machine.secure_input,   machine.permissions,
                             machine.processes, machine.opener,         machine.clock};
  // Shares the host's shell, runtime and state, so the fake running list is the only difference
  // from an ordinary app.
  command::App app(host.shell, host.runtime, olvy_os::testing::TestHost::shared_context(), changed,
                   host.assembly.state());
  // Called directly instead of through the host's dispatcher, which would use the host's own app
  // and machine and bypass the fake.
  auto answer = open_app_impl(app, "TextEdit");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "That app just quit.");
  // The error text alone would not show whether activation was attempted first; the empty journal
  // does.
  EXPECT_TRUE(host.mac->journal().entries().empty());
}

}  // namespace
}  // namespace olvy_os::local::act
