/*
 * Runs the built command-line tool as a child process, feeds it one JSON object per line and
 * checks the lines it prints and its exit status. Most tests go through run_tool, so only standard
 * output is compared. A call that fails still gets an answer line and leaves the status at 0,
 * while an unreadable line or a refused start gives 2.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

#include "support/build_paths.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"

namespace olvy_os {
namespace {

using nlohmann::json;
using testing::built_program;
using testing::run_tool;

std::string invoke_path() {
  return built_program("tools/olvy-invoke");
}

// The blank middle line gets neither an answer nor a number, so the second call is numbered 2.
// Both calls fail, yet the status stays 0.
TEST(OlvyInvoke, PrintsOneLinePerCallNumberedFromOne) {
  auto run = run_tool(invoke_path(), {},
                      "{\"cmd\":\"keychain_set\",\"args\":{\"key\":\"a\"}}\n"
                      "\n"
                      "{\"cmd\":\"keychain_GET\",\"args\":{\"key\":\"a\"}}\n");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.lines.size(), 2u) << run.out;
  EXPECT_EQ(
      run.lines[0],
      R"({"seq":1,"cmd":"keychain_set","err":"invalid args `value` for command `keychain_set`: command keychain_set missing required key value"})");
  // Command names are case-sensitive: the upper-case ending makes this an unknown command.
  EXPECT_EQ(run.lines[1],
            R"({"seq":2,"cmd":"keychain_GET","err":"Command keychain_GET not found"})");
}

TEST(OlvyInvoke, AppliesTheCallersWindowAndOrigin) {
  auto run = run_tool(invoke_path(), {},
                      R"({"cmd":"local_watch_status","window":"oauth-x"})"
                      "\n"
                      R"({"cmd":"local_watch_status","origin":"https://example.com"})"
                      "\n"
                      R"({"cmd":"local_watch_status","window":"detached-2"})"
                      "\n");
  ASSERT_EQ(run.lines.size(), 3u) << run.out;
  // A foreign window label and a foreign origin are each enough for refusal, with the same
  // message. The third call, from "detached-2" with no origin given, is answered.
  const std::string refused =
      "The command local_watch_status can only be called from Olvy OS's own pages.";
  EXPECT_EQ(json::parse(run.lines[0])["err"], refused);
  EXPECT_EQ(json::parse(run.lines[1])["err"], refused);
  EXPECT_EQ(json::parse(run.lines[2])["ok"]["active"], false) << run.lines[2];
}

TEST(OlvyInvoke, AnswersAsyncCallsBeforeExitingAndSkipsBadLines) {
  auto run = run_tool(invoke_path(), {},
                      R"({"cmd":"local_capture_screen","args":{"monitor":"left"}})"
                      "\n"
                      "not json\n"
                      R"({"sleep_ms":5})"
                      "\n"
                      R"({"cmd":"local_list_apps"})"
                      "\n");
  // The line that is not JSON gets no output line but turns the status to 2; the calls after it
  // still run. The sleep line prints nothing either.
  EXPECT_EQ(run.exit_code, 2);  // a bad line is reported in the status
  ASSERT_EQ(run.lines.size(), 2u) << run.out;
  std::set<std::string> answered;
  // Answers are gathered in a set because calls that finish asynchronously may be printed in
  // either order.
  for (const auto& line : run.lines) answered.insert(json::parse(line)["cmd"].get<std::string>());
  EXPECT_EQ(answered, (std::set<std::string>{"local_capture_screen", "local_list_apps"}));
}

TEST(OlvyInvoke, LoadsTheScenarioFileItIsGiven) {
  const std::string scenario =
      std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/three_monitors.json";
  auto run = run_tool(invoke_path(), {"--scenario", scenario},
                      R"({"cmd":"host_platform"})"
                      "\n");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.lines.size(), 1u) << run.out;
}

TEST(OlvyInvoke, RefusesAScenarioThatDoesNotLoad) {
  olvy_os::testing::TempDir dir;
  // The bounds hold only "x", so the scenario is refused and no line reaches standard output.
  olvy_os::testing::write_file(dir / "bad.json", R"({"displays":[{"bounds":{"x":0}}]})");
  auto run = run_tool(invoke_path(), {"--scenario", (dir / "bad.json").string()}, "");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.lines.empty());
}

TEST(OlvyInvoke, AnswersAMalformedCallLineWithAnErrorLine) {
  // 5,000 nested arrays go far past the 64-level limit named in the expected error. The value is
  // placed once inside the arguments and once as the window, to cover both places.
  const std::string deep = std::string(5'000, '[') + std::string(5'000, ']');
  auto run = run_tool(invoke_path(), {},
                      R"({"cmd":"local_watch_status","window":5})"
                      "\n"
                      R"({"cmd":"local_watch_status","origin":["olvy://localhost"]})"
                      "\n"
                      R"({"cmd":"keychain_get","args":{"key":)" +
                          deep + "}}\n" + R"({"cmd":"keychain_get","args":{"key":"k"},"window":)" +
                          deep + "}\n" +
                          R"({"cmd":"diagnostics_log_path"})"
                          "\n");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  ASSERT_EQ(run.lines.size(), 5u) << run.out;
  const std::string too_deep = "the value nests deeper than 64 levels";
  const std::string expected[] = {
      R"({"seq":1,"cmd":"local_watch_status","err":"The line's \"window\" must be a text."})",
      R"({"seq":2,"cmd":"local_watch_status","err":"The line's \"origin\" must be a text."})",
      R"({"seq":3,"cmd":"keychain_get","err":"invalid args `key` for command `keychain_get`: )" +
          too_deep + "\"}",
      R"({"seq":4,"cmd":"keychain_get","err":"invalid args `window` for command `keychain_get`: )" +
          too_deep + "\"}",
  };
  // Compares the four error lines in full, as each has a fixed text. The fifth call is checked
  // only for "ok", and shows that the tool carries on after the malformed ones.
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(run.lines[i], expected[i]);
  EXPECT_TRUE(json::parse(run.lines[4]).contains("ok")) << run.lines[4];
}

TEST(OlvyInvoke, RefusesAScenarioWithANumberBeyondADouble) {
  olvy_os::testing::TempDir dir;
  // 1e400 is valid JSON grammar but exceeds the largest double, about 1.8e308.
  olvy_os::testing::write_file(dir / "huge.json", R"({"displays":[{"id":1e400}]})");
  auto run = run_tool(invoke_path(), {"--scenario", (dir / "huge.json").string()}, "");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.lines.empty());
}

TEST(OlvyInvoke, RefusesUnknownOptions) {
  auto run = run_tool(invoke_path(), {"--frobnicate"}, "");
  EXPECT_EQ(run.exit_code, 2);
}

}  // namespace
}  // namespace olvy_os
