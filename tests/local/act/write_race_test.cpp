#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "local/jit/registry.hpp"
#include "support/swap_race.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

// local_write_file while another process swaps the granted folder it writes
// into with a link out of the grant: no file may land outside, and no answer
// may say "Wrote" for a file that is not inside.
namespace olvy_os::local::act {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::SwapRace;
using olvy_os::testing::TestHost;
using workspace::testing::WorkspaceEnv;

// Both checks of a write must meet the real folder for it to land, which the
// swapping makes rare; what is tested is that none lands outside.
constexpr int calls = 2000;

TEST(RacedWrites, NoWriteLandsPastALinkSwappedIn) {
  WorkspaceEnv env;
  TestHost host;
  workspace::init_workspace();
  const fs::path granted = env.outside() / "Granted";
  const fs::path out = env.outside() / "Out";
  fs::create_directories(granted / "sub");
  fs::create_directories(out);
  fs::create_directory_symlink(out, granted / "sub-link");
  ASSERT_TRUE(workspace::grant_folder_access(granted.string(), "Granted").has_value());
  // A write that meets the link asks for the folder outside; nobody answers
  // here, so the card's wait is cut short instead of lasting two minutes.
  const auto card_wait = jit::card_timeout();
  const auto pairing_wait = jit::pairing_timeout();
  jit::set_timeouts(std::chrono::milliseconds(1), pairing_wait);
  // Before the race a write lands: the refusals below are the race's doing.
  ASSERT_EQ(host.call("local_write_file",
                      {{"path", (granted / "sub" / "w-before.txt").string()}, {"content", "x"}}),
            "Wrote w-before.txt.");

  int wrote = 1;
  {
    SwapRace race(granted / "sub", granted / "sub-link");
    for (int i = 0; i < calls; ++i) {
      const std::string name = "w" + std::to_string(i) + ".txt";
      auto answer = host.call("local_write_file",
                              {{"path", (granted / "sub" / name).string()}, {"content", "x"}});
      if (answer && *answer == "Wrote " + name + ".") ++wrote;
    }
    race.stop();
    EXPECT_GT(race.swaps(), 0u);
  }
  jit::set_timeouts(card_wait, pairing_wait);
  int outside = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    (void)entry;
    ++outside;
  }
  int inside = 0;
  for (const auto& entry : fs::directory_iterator(granted / "sub")) {
    EXPECT_TRUE(entry.path().filename().string().starts_with("w")) << entry.path();
    ++inside;
  }
  EXPECT_EQ(outside, 0) << outside << " of " << calls << " writes landed outside";
  EXPECT_EQ(wrote, inside) << "every \"Wrote\" answer names a file inside, and only those";
}

}  // namespace
}  // namespace olvy_os::local::act
