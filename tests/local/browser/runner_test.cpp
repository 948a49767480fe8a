#include "local/browser/runner.hpp"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/process_runner.hpp"
#include "support/build_paths.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"
#include "workspace/workspace_env.hpp"

namespace olvy_os::local::browser {
namespace {

// The error text, or "<ok>" when there is none.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result ? std::string("<ok>") : result.error();
}

using nlohmann::json;
using olvy_os::testing::TempDir;
using workspace::testing::ScopedVariable;

const std::string setting_sentence =
    "Safari needs one setting turned on: Safari ▸ Settings ▸ Developer ▸ \"Allow JavaScript from "
    "Apple Events\". Until then pages can be opened but not read or driven.";
const std::string refused_sentence =
    "The user told macOS not to let Olvy OS control Safari, so pages cannot be driven. Respect "
    "that; if they change their mind it is under System Settings ▸ Privacy & Security ▸ "
    "Automation — the one switch macOS keeps to itself.";

TEST(ScriptingError, TheFirstMatchingRowNamesTheFailure) {
  struct Case {
    const char* detail;
    std::string sentence;
  };
  // Order decides the first case: it holds both the setting's name and -1743, and the setting
  // wins. The code -1728 alone does not mean a closed tab; the text has to speak of a window or
  // tab as well, so the one about document 1 gets the general sentence.
  const Case cases[] = {
      {"Allow JavaScript from Apple Events is off (-1743)", setting_sentence},
      {"Safari got an error: not allowed to send Apple events", refused_sentence},
      {"execution error: (-1743)", refused_sentence},
      {"Can't get window id 9. (-1728)",
       "That tab is gone — its Safari window was closed. List tabs and try again. (Can't get "
       "window id 9. (-1728))"},
      {"Can't get tab 3 of window 2 (-1728)",
       "That tab is gone — its Safari window was closed. List tabs and try again. (Can't get tab "
       "3 of window 2 (-1728))"},
      {"Can't get document 1. (-1728)", "Safari scripting error: Can't get document 1. (-1728)"},
      // The tests are case-sensitive.
      {"allow javascript from apple events; Not Allowed",
       "Safari scripting error: allow "
       "javascript from apple events; Not Allowed"},
      {"", "Safari scripting error: "},
  };
  for (const auto& c : cases) EXPECT_EQ(scripting_error(c.detail), c.sentence) << c.detail;
}

// The real process runner against the stand-in `osascript`, which the
// simulated Mac of the scenario file in OLVY_SCENARIO answers.
class RealOsascript : public ::testing::Test {
 protected:
  RealOsascript() {
    // AddressSanitizer reads this at process start, so it affects the child and not this test. A
    // leak report there could change the exit status and standard error that the tests compare.
    asan_.set("detect_leaks=0");
    // Just the path is set here; the file does not exist until answer_get_name writes it.
    scenario_.set((dir_ / "scenario.json").string());
  }

  // The built-in machine with Safari's answer to "get name" replaced.
  void answer_get_name(const json& answer) {
    olvy_os::testing::write_file(
        dir_ / "scenario.json",
        json{{"apps",
              json::array({{{"pid", 303}, {"name", "Safari"}, {"bundle_id", "com.apple.Safari"}}})},
             {"safari", {{"failures", {{"get_name", answer}}}}}}
            .dump());
  }

  // The default argument is a temporary string that lives until the caller's full expression ends,
  // long enough for the view because the result owns its text.
  std::expected<std::string, std::string> get_name(std::string_view program = stand_in()) {
    return osascript(runner_, "tell application \"Safari\" to get name", std::nullopt, program);
  }

  // Static because a default argument cannot call a member function on this object.
  static std::string stand_in() {
    return olvy_os::testing::built_program("tools/stand-ins") + "/osascript";
  }

  TempDir dir_;
  ScopedVariable scenario_{"OLVY_SCENARIO"};
  ScopedVariable asan_{"ASAN_OPTIONS"};
  platform::PosixProcessRunner runner_;
};

TEST_F(RealOsascript, MapsStandardErrorThroughTheTable) {
  struct Case {
    json answer;
    std::string sentence;
  };
  // In the second case -1728 comes without a window or tab, so the general sentence quotes the
  // text with its outer white space removed. Status 3 is a failure just like 1.
  const Case cases[] = {
      {{{"status", 1},
        {"stderr", "0:40: execution error: Allow JavaScript from Apple Events (-1743)\n"}},
       setting_sentence},
      {{{"status", 1}, {"stderr", "  0:12: execution error: Safari got an error: (-1728)  \n"}},
       "Safari scripting error: 0:12: execution error: Safari got an error: (-1728)"},
      {{{"status", 3}, {"stderr", "Not authorised to send Apple events (-1743)"}},
       refused_sentence},
  };
  for (const auto& c : cases) {
    answer_get_name(c.answer);
    auto run = get_name();
    // The message is built only on failure, when the result holds a value to print.
    ASSERT_FALSE(run.has_value()) << c.answer << " gave " << *run;
    EXPECT_EQ(run.error(), c.sentence);
  }
}

TEST_F(RealOsascript, KeepsLeadingWhiteSpaceAndDropsTrailing) {
  answer_get_name({{"status", 0}, {"stdout", "  x  \n"}});
  EXPECT_EQ(get_name().value_or("failed"), "  x");
}

TEST_F(RealOsascript, AnswersTheSimulatedSafariAndRefusesUnknownScripts) {
  scenario_.unset();  // the built-in machine
  EXPECT_EQ(get_name().value_or("failed"), "Safari");
  auto unknown =
      osascript(runner_, "tell application \"Safari\" to quit", std::nullopt, stand_in());
  EXPECT_EQ(error_of(unknown), "Safari scripting error: unknown script");
  // The argument reaches the script as one item, however it looks.
  auto navigated = osascript(runner_,
                             "on run argv\n tell application \"Safari\" to set URL of tab 1 of "
                             "window id 1 to (item 1 of argv)\nend run",
                             std::string("https://example.test/a b\"c"), stand_in());
  // The space and the quote would break the script if the text were pasted into it. Setting a URL
  // prints nothing, so success is an empty string.
  EXPECT_EQ(navigated.value_or("failed"), "");
}

TEST_F(RealOsascript, AMissingInterpreterIsNamed) {
  auto run = get_name((dir_ / "no-such-osascript").string());
  ASSERT_FALSE(run.has_value());
  EXPECT_TRUE(run.error().starts_with("osascript failed to run: ")) << run.error();
  // A reason has to follow the prefix.
  EXPECT_GT(run.error().size(), std::string_view("osascript failed to run: ").size());
}

}  // namespace
}  // namespace olvy_os::local::browser
