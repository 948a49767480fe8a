#include <algorithm>
#include <string>
#include <vector>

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
std::vector<json> invoke(const TempDir& home, const std::vector<json>& calls) {
  std::string script;
  for (const auto& call : calls) script += call.dump() + "\n";
  const std::string scenario = std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/app_grants.json";
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {"--scenario", scenario}, script,
      {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
       "-OLVY_WORKSPACE_DIR", "-OLVY_SCENARIO"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::vector<json> answers;
  for (const auto& line : run.lines) {
    auto value = json::parse(line);
    if (value.contains("seq")) answers.push_back(std::move(value));
  }
  std::ranges::sort(answers, {}, [](const json& a) { return a["seq"].get<int>(); });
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
  const json grant = first[1]["ok"];
  EXPECT_EQ(grant["bundle_id"], "com.example.PixelStudio");
  EXPECT_EQ(grant["team_id"], "PXS7K2M9QA");
  EXPECT_EQ(grant["display_name"], "Pixel Studio");
  EXPECT_EQ(first[2]["err"],
            "That application is on the safety block-list and can never be driven.");

  auto second = invoke(home, {json{{"cmd", "local_list_app_grants"}}});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["ok"], json::array({grant}));
  EXPECT_TRUE(std::filesystem::exists(home / "config" / "VeziRA" / "kesh_apps.json"));
}

}  // namespace
}  // namespace olvy_os::local::consent
