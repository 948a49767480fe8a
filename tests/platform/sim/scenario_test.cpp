/*
 * Covers the path from JSON to a Scenario: parse_scenario checks a JSON value, parse_scenario_text
 * parses text first, load_scenario_file adds the file's name to errors, and
 * load_scenario_from_environment picks the file or the built-in scenario. Refusals come back as
 * one-sentence errors, which the tests compare in full. The last test changes an existing scenario
 * section by section.
 */
#include "platform/sim/scenario.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"
#include "support/temp_dir.hpp"

namespace olvy_os::platform {
namespace {

using nlohmann::json;
using olvy_os::testing::scenario_path;
using olvy_os::testing::TempDir;
using olvy_os::testing::write_file;

// Sets or clears OLVY_SCENARIO for one test and puts the old value back.
class ScenarioSetting {
 public:
  // A null value means that the variable is unset for the test, which differs from setting it to
  // an empty text. The old value is copied before the change, as the pointer from getenv may not
  // outlive it.
  explicit ScenarioSetting(const char* value) {
    if (const char* old = std::getenv("OLVY_SCENARIO")) old_ = old;
    if (value) {
      ::setenv("OLVY_SCENARIO", value, 1);
    } else {
      ::unsetenv("OLVY_SCENARIO");
    }
  }
  // Runs even when a failing ASSERT leaves the test early, so the setting cannot leak into later
  // tests.
  ~ScenarioSetting() {
    if (old_) {
      ::setenv("OLVY_SCENARIO", old_->c_str(), 1);
    } else {
      ::unsetenv("OLVY_SCENARIO");
    }
  }

 private:
  // Empty when the variable was not set, so that it is removed again and not restored as an empty
  // text.
  std::optional<std::string> old_;
};

// Adds valid bounds of 10 by 10, so that a case about another key is not refused for missing
// bounds.
json with_bounds(json display) {
  display["bounds"] = {{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}};
  return display;
}

TEST(DefaultScenario, IsTwoMonitorsSideBySideWithABrowserAnEditorAndATerminal) {
  auto scenario = default_scenario();
  ASSERT_EQ(scenario.displays.size(), 2u);
  EXPECT_TRUE(scenario.displays[0].main);
  // The second display starts where the first one ends, leaving no gap or overlap.
  EXPECT_EQ(scenario.displays[1].bounds.x,
            scenario.displays[0].bounds.x + scenario.displays[0].bounds.w);
  std::vector<std::string> bundle_ids;
  for (const auto& app : scenario.apps) bundle_ids.push_back(app.bundle.bundle_id.value_or(""));
  // Only these four are required; the scenario may hold other applications.
  for (const char* expected :
       {"com.apple.Safari", "com.apple.TextEdit", "com.apple.Terminal", "com.vezira.app"}) {
    EXPECT_NE(std::ranges::find(bundle_ids, expected), bundle_ids.end()) << expected;
  }
  EXPECT_EQ(scenario.self_pid, 302);
  EXPECT_EQ(scenario.ax.size(), 3u);
  // The built-in text parses without a problem (default_scenario would hide one).
  EXPECT_TRUE(parse_scenario(default_scenario_json()).has_value());
}

TEST(ParseScenario, FillsDefaultsForAnEmptyScenario) {
  auto scenario = parse_scenario(json::object());
  ASSERT_TRUE(scenario.has_value());
  EXPECT_TRUE(scenario->displays.empty());
  // An empty list, not a missing one: null stands for a window server that gives no list at all.
  EXPECT_EQ(scenario->windows, std::vector<json>{});
  EXPECT_TRUE(scenario->permissions.accessibility);
  EXPECT_EQ(scenario->permissions.microphone, 0);
  EXPECT_FALSE(scenario->secure_input);
}

TEST(ParseScenario, ReadsApplicationsWithMissingNamesAndSignatures) {
  // The first application has only a pid and counts as unsigned. The second names a team but no
  // signature, which is enough to make it team-signed. An explicit null for a name or icon reads
  // like a missing one.
  auto scenario = parse_scenario(
      {{"apps",
        {{{"pid", 7}},
         {{"pid", 8}, {"name", "Mail"}, {"team", "ABCDE12345"}, {"icon", nullptr}},
         {{"pid", 9}, {"name", nullptr}, {"bundle_id", "x"}, {"signature", "apple"}}}}});
  ASSERT_TRUE(scenario.has_value()) << scenario.error();
  EXPECT_EQ(scenario->apps[0].name, std::nullopt);
  EXPECT_EQ(scenario->apps[0].bundle.signature, Signature::unsigned_code);
  EXPECT_EQ(scenario->apps[1].bundle.signature, Signature::team);
  EXPECT_EQ(scenario->apps[1].bundle.icon, std::nullopt);
  EXPECT_EQ(scenario->apps[2].bundle.signature, Signature::apple);
}

TEST(ParseScenario, NamesTheFirstProblemInOneSentence) {
  struct Case {
    json scenario;
    const char* sentence;
  };
  // The bad reference sits in a child's AXWindows, below the root, so references have to be
  // checked through the whole tree. The error still names the tree by its process id.
  const json node_with_bad_ref = {{"AXChildren", {{{"AXWindows", {{"ref", "nope"}}}}}}};
  // In these initialisers nlohmann::json makes an object of a list whose items are all pairs that
  // start with a text, and an array of any other list, hence the layers of braces. The size limit
  // counts pixels after scaling, with a megapixel as 1024 * 1024: 4097 by 4096 at scale 2 is 8194
  // * 8192 = 67125248, just over 64 * 1048576 = 67108864. The 4096 by 4096 display after the loop
  // meets that limit exactly and is accepted.
  const Case cases[] = {
      {json::array(), "A scenario must be a JSON object."},
      {{{"dispalys", json::array()}}, "The scenario has an unknown key \"dispalys\"."},
      {{{"displays", json::object()}}, "The scenario's displays must be a list."},
      {{{"displays", {{{"bounds", {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}}}}}}},
       "The scenario's displays[0] has no \"id\"."},
      {{{"displays", {{{"id", 1}, {"bounds", {{"x", 0}, {"y", 0}, {"w", "wide"}, {"h", 1}}}}}}},
       "The scenario's displays[0].bounds.w must be a number."},
      {{{"displays", {with_bounds({{"id", 0}})}}},
       "The scenario's displays[0].id must be between 1 and 4294967295."},
      {{{"displays", {with_bounds({{"id", 2}}), with_bounds({{"id", 2}})}}},
       "The scenario's displays[1].id repeats an earlier display's id."},
      {{{"displays", {with_bounds({{"id", 1}, {"fill", "blue"}})}}},
       "The scenario's displays[0].fill must be a colour written #RRGGBB."},
      {{{"displays", {with_bounds({{"id", 1}, {"capture", "blurry"}})}}},
       "The scenario's displays[0].capture must be one of image, no_image, bits_per_pixel_24, "
       "no_data_provider, "
       "unreadable, short_buffer."},
      {{{"displays",
         {{{"id", 1}, {"bounds", {{"x", 0}, {"y", 0}, {"w", 100000}, {"h", 100000}}}}}}},
       "The scenario's displays[0] is 100000 by 100000 pixels at its scale, more than the 64 "
       "megapixels a simulated display may have."},
      {{{"displays",
         {{{"id", 1}, {"scale", 2}, {"bounds", {{"x", 0}, {"y", 0}, {"w", 4097}, {"h", 4096}}}}}}},
       "The scenario's displays[0] is 8194 by 8192 pixels at its scale, more than the 64 "
       "megapixels a simulated display may have."},
      {{{"apps", {{{"name", "X"}}}}}, "The scenario's apps[0] has no \"pid\"."},
      {{{"apps", {{{"pid", -4}}}}}, "The scenario's apps[0].pid must be between 0 and 2147483647."},
      {{{"apps", {{{"pid", 1}, {"name", 5}}}}}, "The scenario's apps[0].name must be a text."},
      {{{"apps", {{{"pid", 1}, {"colour", "x"}}}}},
       "The scenario's apps[0] has an unknown key \"colour\"."},
      {{{"apps", {{{"pid", 1}, {"signature", "team"}}}}},
       "The scenario's apps[0].signature must be \"apple\" or \"unsigned\", or \"team\" or "
       "\"broken\" with a \"team\" given."},
      {{{"windows", 5}},
       "The scenario's windows must be a list (or null for a window server that gives no list)."},
      {{{"frontmost_pid", "Safari"}}, "The scenario's frontmost_pid must be a whole number."},
      {{{"permissions", {{"microphone", 7}}}},
       "The scenario's permissions.microphone must be between 0 and 4."},
      {{{"permissions", {{"camera", true}}}},
       "The scenario's permissions has an unknown key \"camera\"."},
      {{{"permission_prompts", {{"accessibility", "yes"}}}},
       "The scenario's permission_prompts.accessibility must be true or false."},
      {{{"ax", {{"abc", json::object()}}}},
       "The scenario's ax[\"abc\"] must be keyed by a process id written in digits."},
      {{{"ax", {{"5", json::array()}}}},
       "The scenario's ax[\"5\"] must be an accessibility node object."},
      {{{"ax", {{"5", node_with_bad_ref}}}},
       "The scenario's ax[\"5\"] refers to the node \"nope\", but no node of that tree has that "
       "id."},
      {{{"ax", {{"5", {{"AXChildren", {{{"id", "w"}}, {{"id", "w"}}}}}}}}},
       "The scenario's ax[\"5\"].AXChildren[1].id repeats the id \"w\"."},
      {{{"ax", {{"5", {{"perform_errors", {{"AXPress", "no"}}}}}}}},
       "The scenario's ax[\"5\"].perform_errors must map action names to error numbers."},
      {{{"installed", {{{"bundle_id", "x"}}}}},
       "The scenario's installed[0].path must be an absolute path."},
      {{{"event_creation_failures", {"click"}}},
       "The scenario's event_creation_failures may hold only \"mouse\", \"scroll\" and \"key\"."},
      {{{"open_failures", {{"/x", 1}}}},
       "The scenario's open_failures must map targets to error texts."},
  };
  for (const auto& [scenario, sentence] : cases) {
    auto parsed = parse_scenario(scenario);
    // An accepted scenario stops the test, since there would be no error to read. A wrong sentence
    // only fails its own case, and the dump shows which one.
    ASSERT_FALSE(parsed.has_value()) << scenario.dump();
    EXPECT_EQ(parsed.error(), sentence) << scenario.dump();
  }
  // The largest display there may be is read.
  EXPECT_TRUE(parse_scenario({{"displays",
                               {{{"id", 1},
                                 {"scale", 2},
                                 {"bounds", {{"x", 0}, {"y", 0}, {"w", 4096}, {"h", 4096}}}}}}})
                  .has_value());
}

TEST(ParseScenarioText, RefusesTextThatIsNotJson) {
  auto parsed = parse_scenario_text("{\"displays\": [");
  ASSERT_FALSE(parsed.has_value());
  // The text is 14 bytes long, so byte 15 is the place just past its end, where the parser ran out
  // of input.
  EXPECT_EQ(parsed.error(), "The scenario is not valid JSON (at byte 15).");
}

TEST(ParseScenarioText, RefusesANumberBeyondADouble) {
  // A double ends near 1.8e308, so 1e400 is well-formed JSON that still cannot be stored. The JSON
  // library reports this as a range error, apart from its syntax errors, and it too must come back
  // as an error value instead of an exception.
  for (std::string_view text :
       {R"({"displays": [{"id": 1e400}]})", R"({"frontmost_pid": -1e400})"}) {
    // Declared outside the macro so that the result can still be examined after the check for
    // exceptions.
    std::expected<Scenario, std::string> parsed;
    ASSERT_NO_THROW(parsed = parse_scenario_text(text)) << text;
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), "The scenario holds a number too large to read.");
  }
}

TEST(LoadScenarioFile, ReadsAScenarioFileFromTheTestsFolder) {
  auto scenario = load_scenario_file(scenario_path("three_monitors.json"));
  ASSERT_TRUE(scenario.has_value()) << scenario.error();
  EXPECT_EQ(scenario->displays.size(), 3u);
  EXPECT_EQ(scenario->frontmost_pid, 410);
  EXPECT_TRUE(load_scenario_file(scenario_path("locked_down.json")).has_value());
}

TEST(LoadScenarioFile, NamesTheFileInEveryRefusal) {
  TempDir dir;
  // One byte long, so the parser fails at byte 2. The second file is valid JSON with a number
  // where a truth value belongs, so it gets past the parser and fails in the scenario's own
  // checks.
  write_file(dir / "broken.json", "{");
  write_file(dir / "wrong.json", R"({"secure_input": 1})");
  struct Case {
    std::filesystem::path path;
    std::string sentence;
  };
  // The loader puts the parser's sentence after a colon, so its first letter becomes small: "The
  // scenario's" turns into "the scenario's". A file that cannot be read has no such inner
  // sentence.
  for (const auto& [path, sentence] : {
           Case{dir / "missing.json",
                "Could not read the scenario file " + (dir / "missing.json").string() + "."},
           Case{dir / "broken.json",
                "The scenario file " + (dir / "broken.json").string() +
                    " could not be used: the scenario is not valid JSON (at byte 2)."},
           Case{dir / "wrong.json",
                "The scenario file " + (dir / "wrong.json").string() +
                    " could not be used: the scenario's secure_input must be true or false."},
       }) {
    auto loaded = load_scenario_file(path);
    ASSERT_FALSE(loaded.has_value()) << path;
    EXPECT_EQ(loaded.error(), sentence);
  }
}

TEST(LoadScenarioFromEnvironment, UsesTheNamedFileElseTheBuiltInScenario) {
  {
    // Each block has its own setting, which is undone at the closing brace before the next one
    // begins.
    ScenarioSetting unset(nullptr);
    auto scenario = load_scenario_from_environment();
    ASSERT_TRUE(scenario.has_value());
    // The description serves as the mark of which scenario was loaded.
    EXPECT_EQ(scenario->description, default_scenario().description);
  }
  {
    // An empty value counts as unset, not as a file with an empty name.
    ScenarioSetting empty("");
    EXPECT_EQ(load_scenario_from_environment()->description, default_scenario().description);
  }
  {
    auto path = scenario_path("three_monitors.json");
    ScenarioSetting named(path.c_str());
    auto scenario = load_scenario_from_environment();
    ASSERT_TRUE(scenario.has_value()) << scenario.error();
    EXPECT_EQ(scenario->displays.size(), 3u);
  }
  {
    // A named file that is missing is an error. Falling back to the built-in scenario would hide a
    // mistyped path.
    ScenarioSetting missing("/nonexistent/olvy-scenario.json");
    auto scenario = load_scenario_from_environment();
    ASSERT_FALSE(scenario.has_value());
    EXPECT_EQ(scenario.error(),
              "Could not read the scenario file /nonexistent/olvy-scenario.json.");
  }
}

TEST(ApplyToScenario, ReplacesOnlyTheNamedSections) {
  auto base =
      parse_scenario({{"secure_input", true}, {"frontmost_pid", 4}, {"windows", {{{"pid", 1}}}}});
  ASSERT_TRUE(base.has_value());
  // Null is a value here, not a request to leave the section alone: it replaces the list of one
  // window with no list. The front process goes from 4 to 9, while secure_input, which is not
  // named, stays true as in the base.
  auto changed = apply_to_scenario(*base, {{"windows", nullptr}, {"frontmost_pid", 9}});
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(changed->windows, std::nullopt);
  EXPECT_EQ(changed->frontmost_pid, 9);
  EXPECT_TRUE(changed->secure_input);
}

}  // namespace
}  // namespace olvy_os::platform
