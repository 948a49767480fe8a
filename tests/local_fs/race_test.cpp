/*
 * Repeats a read or an open while SwapRace keeps exchanging a granted name with a link that leads
 * out, and counts the answers that show outside content. The fixture writes "inside" and "OUTSIDE"
 * into matching files, so the text of an answer tells where it came from. Each case starts its
 * race before the calls and stops it before looking at the counts.
 */
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/swap_race.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

// Every local read and open_file while another process swaps a granted folder
// or file with a link out of the grant, thousands of times a second: no call
// may ever answer with, list or open what lies outside.
namespace olvy_os::local_fs {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::SwapRace;
using olvy_os::testing::TestHost;
using olvy_os::testing::write_file;
using workspace::testing::WorkspaceEnv;

// Made for each case, since whether a swap falls in the middle of a call is a matter of chance.
constexpr int calls = 2000;

class RacedReads : public ::testing::Test {
 protected:
  // The links lie inside the granted folder, beside the names they are swapped with, while the
  // folder they lead to is never granted.
  void SetUp() override {
    workspace::init_workspace();
    fs::create_directories(granted() / "sub");
    fs::create_directories(out());
    write_file(granted() / "sub" / "f.txt", "inside");
    write_file(granted() / "g.txt", "inside");
    write_file(out() / "f.txt", "OUTSIDE");
    // Both folders hold an f.txt, so a listing needs a name of its own to show that it came from
    // outside.
    write_file(out() / "only-outside.txt", "OUTSIDE");
    fs::create_directory_symlink(out(), granted() / "sub-link");
    fs::create_symlink(out() / "f.txt", granted() / "g-link");
    ASSERT_TRUE(workspace::grant_folder_access(granted().string(), "Granted").has_value());
  }
  fs::path granted() const { return env.outside() / "Granted"; }
  fs::path out() const { return env.outside() / "Out"; }

  WorkspaceEnv env;
  TestHost host;
};

struct Case {
  const char* label;
  const char* command;
  const char* swapped;  // a granted name, swapped with ...
  const char* link;     // ... this link out
  const char* path;     // what is read, under the granted folder
  // Whether an answer (or the opener's target) shows something from outside.
  std::function<bool(const nlohmann::ordered_json&)> escaped;
};

bool names_outside_file(const nlohmann::ordered_json& answer) {
  for (const auto& entry : answer) {
    if (entry["name"] == "only-outside.txt") return true;
  }
  return false;
}

TEST_F(RacedReads, NoCallEverReachesPastALinkSwappedIn) {
  // The inner lambda keeps its own copy of the text, because it outlives the parameter.
  const auto is = [](std::string text) {
    return [text](const nlohmann::ordered_json& answer) { return answer == text; };
  };
  // T1VUU0lERQ== is "OUTSIDE" in base64, the form in which the outside bytes would show up in
  // those answers.
  const Case cases[] = {
      {"text through a swapped folder", "local_read_text_file", "sub", "sub-link", "sub/f.txt",
       is("OUTSIDE")},
      {"base64 through a swapped folder", "local_read_file_base64", "sub", "sub-link", "sub/f.txt",
       is("T1VUU0lERQ==")},
      {"listing a swapped folder", "local_read_dir", "sub", "sub-link", "sub", names_outside_file},
      {"text of a swapped file", "local_read_text_file", "g.txt", "g-link", "g.txt", is("OUTSIDE")},
      {"base64 of a swapped file", "local_read_file_base64", "g.txt", "g-link", "g.txt",
       is("T1VUU0lERQ==")},
  };
  for (const Case& c : cases) {
    SwapRace race(granted() / c.swapped, granted() / c.link);
    int outside = 0;
    int inside = 0;
    for (int i = 0; i < calls; ++i) {
      auto answer = host.call(c.command, {{"path", (granted() / c.path).string()}});
      // A refusal is a proper answer while the link is in place, so it counts on neither side.
      if (!answer) continue;
      if (c.escaped(*answer)) {
        ++outside;
      } else {
        ++inside;
      }
    }
    race.stop();
    // Without swaps there was no race, and without inside answers every call might have been
    // refused; in both cases zero outside answers would prove nothing.
    EXPECT_GT(race.swaps(), 0u) << c.label;
    EXPECT_GT(inside, 0) << c.label;
    EXPECT_EQ(outside, 0) << c.label << ": " << outside << " of " << calls
                          << " calls answered from outside";
  }
}

TEST_F(RacedReads, OpenFileNeverHandsTheOpenerAPathOutside) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"sub", "sub-link", "sub/f.txt"}, {"g.txt", "g-link", "g.txt"}};
  for (const auto& [swapped, link, path] : cases) {
    // The journal still holds the opens of the previous case, so only entries from this index on
    // belong to the current one.
    const std::size_t before = host.mac->journal().entries_of_kind("open").size();
    SwapRace race(granted() / swapped, granted() / link);
    for (int i = 0; i < calls; ++i) {
      (void)host.call("open_file", {{"path", (granted() / path).string()}});
    }
    race.stop();
    EXPECT_GT(race.swaps(), 0u) << path;
    const auto entries = host.mac->journal().entries_of_kind("open");
    EXPECT_GT(entries.size(), before) << path;
    int outside = 0;
    for (std::size_t i = before; i < entries.size(); ++i) {
      const std::string target = entries[i]["target"];
      // The slash at the end keeps a neighbour such as "Granted2" from passing as inside.
      if (!target.starts_with(granted().string() + "/")) ++outside;
    }
    EXPECT_EQ(outside, 0) << path << ": " << outside << " of " << calls
                          << " opens named a path outside";
  }
}

}  // namespace
}  // namespace olvy_os::local_fs
