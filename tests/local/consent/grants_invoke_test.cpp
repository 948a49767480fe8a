/*
 * Runs whole olvy-invoke processes and checks the JSON lines they print. The helper sends the
 * calls as one script and puts the answers back into call order, so a test can pick them by index.
 * Runs given the same home share only what is on disk there, which lets one test show that a grant
 * outlives its process, and the other that processes granting at the same time do not overwrite
 * each other's records.
 */
#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/build_paths.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"

// The grant commands driven as a page would, through olvy-invoke on a
// scenario file, with a private home and configuration folder.
namespace olvy_os::local::consent {
namespace {

using nlohmann::json;
using olvy_os::testing::TempDir;

// The answers of one olvy-invoke run, in call order (a waiting command may
// answer after a later call).
std::vector<json> invoke(const TempDir& home, const std::vector<json>& calls,
                         const std::string& scenario = std::string(OLVY_SOURCE_DIR) +
                                                       "/tests/scenarios/app_grants.json") {
  std::string script;
  // One call per line: dump() without an indent puts no line breaks in its output.
  for (const auto& call : calls) script += call.dump() + "\n";
  // Both the home and the configuration folder point into the temporary folder, so a run does not
  // touch the grants of whoever runs the tests.
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {"--scenario", scenario}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
       "-OLVY_WORKSPACE_DIR", "-OLVY_SCENARIO"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::vector<json> answers;
  for (const auto& line : run.lines) {
    auto value = json::parse(line);
    // Only lines with a seq are answers to calls; other output is passed over.
    if (value.contains("seq")) answers.push_back(std::move(value));
  }
  std::ranges::sort(answers, {}, [](const json& a) { return a["seq"].get<int>(); });
  // Catches a call that was never answered, which sorting alone would hide by shifting the later
  // answers down.
  EXPECT_EQ(answers.size(), calls.size()) << run.out;
  return answers;
}

TEST(GrantsThroughInvoke, GrantsAnApplicationOfTheScenarioAndListsIt) {
  TempDir home;
  auto first =
      invoke(home, {
                       json{{"cmd", "local_list_app_grants"}},
                       json{{"cmd", "local_grant_app"}, {"args", {{"app", "Pixel Studio"}}}},
                       json{{"cmd", "local_grant_app"}, {"args", {{"app", "iTerm"}}}},
                   });
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]["ok"], json::array());
  ASSERT_TRUE(first[1].contains("ok")) << first[1];
  // Kept whole, with its stamp, so the second run can be compared with exactly what this one
  // answered.
  const json grant = first[1]["ok"];
  EXPECT_EQ(grant["bundle_id"], "com.example.PixelStudio");
  EXPECT_EQ(grant["team_id"], "PXS7K2M9QA");
  EXPECT_EQ(grant["display_name"], "Pixel Studio");
  EXPECT_EQ(first[2]["err"],
            "That application is on the safety block-list and can never be driven.");

  // A new process has no memory of the first, so the grant must come from the file. The refused
  // iTerm must not appear beside it.
  auto second = invoke(home, {json{{"cmd", "local_list_app_grants"}}});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["ok"], json::array({grant}));
  EXPECT_TRUE(std::filesystem::exists(home / "config" / "VeziRA" / "kesh_apps.json"));
}

TEST(GrantsThroughInvoke, SeveralProcessesGrantingAtOnceLoseNoGrant) {
  TempDir home;
  constexpr int processes = 8;
  constexpr int grants_each = 5;
  // The usual scenario with enough applications for every process to grant its own.
  json scenario = json::parse(olvy_os::testing::read_file(std::string(OLVY_SOURCE_DIR) +
                                                          "/tests/scenarios/app_grants.json"));
  std::vector<std::vector<json>> calls(processes);
  std::set<std::string> granted;
  // The 8 × 5 = 40 applications are dealt out in turn, so process 0 grants tools 00, 08, 16, 24
  // and 32. Two-digit numbers keep one name from being the beginning of another, as "Tool 1" would
  // be of "Tool 10".
  for (int i = 0; i < processes * grants_each; ++i) {
    const std::string bundle_id = fmt::format("com.example.tool{:02}", i);
    scenario["apps"].push_back(json{{"name", fmt::format("Tool {:02}", i)},
                                    {"bundle_id", bundle_id},
                                    {"pid", 5000 + i},
                                    {"path", fmt::format("/Applications/Tool {:02}.app", i)},
                                    {"team", "TOOLS12345"}});
    calls[i % processes].push_back(
        json{{"cmd", "local_grant_app"}, {"args", {{"app", bundle_id}}}});
    granted.insert(bundle_id);
  }
  const std::string scenario_path = (home / "many_apps.json").string();
  olvy_os::testing::write_file(scenario_path, scenario.dump());

  std::vector<std::future<std::vector<json>>> runs;
  for (const auto& script : calls) {
    // The async policy starts each run on its own thread; without it the runs could be put off
    // until get() and happen one after another. The captured references stay valid because these
    // futures wait for their tasks when destroyed, and runs is destroyed before home and
    // scenario_path.
    runs.push_back(std::async(std::launch::async,
                              [&, script] { return invoke(home, script, scenario_path); }));
  }
  for (auto& run : runs) {
    for (const auto& answer : run.get()) EXPECT_TRUE(answer.contains("ok")) << answer;
  }

  // Read only after each run has ended. Two processes that both loaded the same list and then
  // saved their own version would leave some of the 40 identifiers out of this answer.
  auto listed = invoke(home, {json{{"cmd", "local_list_app_grants"}}}, scenario_path);
  ASSERT_EQ(listed.size(), 1u);
  std::set<std::string> stored;
  for (const auto& grant : listed[0]["ok"]) stored.insert(grant["bundle_id"].get<std::string>());
  EXPECT_EQ(stored, granted);
}

}  // namespace
}  // namespace olvy_os::local::consent
