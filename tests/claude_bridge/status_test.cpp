#include "claude_bridge/status.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "claude_bridge/locate.hpp"
#include "claude_bridge/turn.hpp"
#include "platform/clock.hpp"
#include "stand_in.hpp"
#include "support/test_host.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using olvy_os::testing::TestHost;
using testing::StandInFolders;

// The same answer is expected for a missing tool, a failed query, unreadable output and a timeout.
// It is compared as text, so the order of the keys matters as well.
const std::string signed_out =
    R"({"authenticated":false,"subscription_type":null,"rate_limit_tier":null,"account_email":null,"expires_at":null,"token_valid":false})";

// These fixed paths lie outside the temporary home and the search path, so a test cannot hide a
// tool installed there. The caller skips itself when one exists.
bool system_candidate_exists() {
  for (const auto& path : get_candidate_paths(std::nullopt)) {
    if (fs::exists(path)) return true;
  }
  return false;
}

// A host whose clock stands still, so every latency reads 0.
struct StatusHost {
  // The clock must stay declared before the host, which is constructed with it: members are built
  // in the order of their declaration.
  platform::ManualClock clock;
  TestHost host{platform::default_scenario(), clock};

  // The answer as it crosses the bridge, keys in their order, or the rejection.
  std::string answer(const std::string& name, const json& args = json::object()) {
    auto result = host.call(name, args);
    // The prefix keeps a rejected call distinct from an answer, so one string comparison covers
    // both.
    return result ? result->dump() : "rejected: " + result.error();
  }
};

TEST(StatusCommands, WithoutAnyToolAnswerNotFoundAndSignedOut) {
  if (system_candidate_exists()) GTEST_SKIP() << "this machine has a claude in a system folder";
  StandInFolders folders(false);
  folders.folders.set("PATH", "");
  StatusHost status;
  const fs::path home = folders.folders.home();
  // The order is part of the answer: first the system paths, then those below the home folder.
  json checked = {"/usr/local/bin/claude", "/usr/bin/claude", "/opt/homebrew/bin/claude"};
  for (const char* tail : {".claude/local/claude", ".claude/local/bin/claude", ".npm/bin/claude",
                           ".nvm/versions/node/current/bin/claude"}) {
    checked.push_back((home / tail).string());
  }

  EXPECT_EQ(
      status.answer("get_billing_mode"),
      R"({"billing_mode":"unknown","inference_mode":"unknown","show_claude_code_settings":false,"local_claude_available":false})");
  EXPECT_EQ(status.answer("detect_claude_code"),
            R"({"found":false,"binary_path":null,"version":null,"checked_paths":)" +
                checked.dump() + "}");
  EXPECT_EQ(
      status.answer("test_claude_connection"),
      R"({"success":false,"version":null,"error":"Claude Code binary not found","latency_ms":0})");
  EXPECT_EQ(status.answer("get_claude_auth"), signed_out);

  // A candidate that exists counts as found, even one that cannot be run.
  const fs::path npm = home / ".npm/bin/claude";
  fs::create_directories(npm.parent_path());
  olvy_os::testing::write_file(npm, "#!/bin/sh\n");
  // Mode 0644 has no execute bit. The file is found because it exists, its version stays null
  // because it cannot be run, and the connection test reports the system's reason.
  fs::permissions(npm, fs::perms(0644));
  EXPECT_EQ(
      status.answer("get_billing_mode"),
      R"({"billing_mode":"unknown","inference_mode":"unknown","show_claude_code_settings":true,"local_claude_available":true})");
  EXPECT_EQ(status.answer("detect_claude_code"),
            R"({"found":true,"binary_path":)" + json(npm.string()).dump() +
                R"(,"version":null,"checked_paths":)" + checked.dump() + "}");
  EXPECT_EQ(status.answer("test_claude_connection"),
            R"({"success":false,"version":null,"error":)" +
                json("Failed to run " + npm.string() + ": Permission denied").dump() +
                R"(,"latency_ms":0})");
  // The login query never looks at the candidates.
  EXPECT_EQ(status.answer("get_claude_auth"), signed_out);
}

TEST(StatusCommands, TestClaudeConnectionRunsTheVersionQueryOfTheToolFound) {
  StandInFolders folders;
  StatusHost status;
  // A copy outside every known location is refused; the test runs on the search-path hit.
  const fs::path copy = folders.folders.base() / "copy" / "claude";
  fs::create_directories(copy.parent_path());
  // A working copy of the tool, so a refusal has to come from where it lies and not from a failure
  // to run.
  fs::copy_file(testing::stand_ins() / "claude", copy);
  struct Case {
    json version;
    json args;
    std::string answer;
  };
  // The version is trimmed: " 2.1.0 \n" becomes "2.1.0". With status 1 the printed version is
  // ignored and the error is empty, as the tool wrote nothing else. A binaryPath of the wrong type
  // is rejected as a bad argument instead of giving an answer with success false.
  const Case cases[] = {
      {{{"output", " 2.1.0 \n"}, {"status", 0}},
       json::object(),
       R"({"success":true,"version":"2.1.0","error":null,"latency_ms":0})"},
      {{{"output", "2.1.0\n"}, {"status", 1}},
       json::object(),
       R"({"success":false,"version":null,"error":"","latency_ms":0})"},
      {{{"output", "2.1.1\n"}, {"status", 0}},
       {{"binaryPath", copy.string()}},
       R"({"success":true,"version":"2.1.1","error":null,"latency_ms":0})"},
      {{{"output", "2.1.1\n"}, {"status", 0}},
       {{"binaryPath", 7}},
       "rejected: invalid args `binaryPath` for command `test_claude_connection`: invalid type: "
       "integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.dump() + " " + c.args.dump());
    // The script is replaced before each call. The last one stays in force after the loop, which
    // is why detect_claude_code below reports 2.1.1.
    folders.set_script({{"version", c.version}});
    EXPECT_EQ(status.answer("test_claude_connection", c.args), c.answer);
  }
  EXPECT_EQ(
      status.answer("detect_claude_code"),
      R"({"found":true,"binary_path":)" + json((testing::stand_ins() / "claude").string()).dump() +
          R"(,"version":"2.1.1","checked_paths":)" +
          json(std::vector<std::string>{
                   "/usr/local/bin/claude", "/usr/bin/claude", "/opt/homebrew/bin/claude",
                   (folders.folders.home() / ".claude/local/claude").string(),
                   (folders.folders.home() / ".claude/local/bin/claude").string(),
                   (folders.folders.home() / ".npm/bin/claude").string(),
                   (folders.folders.home() / ".nvm/versions/node/current/bin/claude").string()})
              .dump() +
          "}");
}

TEST(StatusCommands, GetClaudeAuthIsSignedInOnlyWhenTheToolSaysLoggedInIsTrue) {
  StandInFolders folders;
  StatusHost status;
  struct Case {
    json auth_status;
    std::string answer;
  };
  // Optional fields are taken over when they are strings: "max" and the address are kept, while
  // the tier 7 becomes null. loggedIn must be the boolean true, so the string "true" counts as
  // signed out. A status of 1 outweighs a good answer, and text that is not JSON is signed out
  // too.
  const Case cases[] = {
      {{{"output", R"({"loggedIn":true})"}},
       R"({"authenticated":true,"subscription_type":null,"rate_limit_tier":null,"account_email":null,"expires_at":null,"token_valid":true})"},
      {{{"output",
         " {\"loggedIn\":true,\"subscriptionType\":\"max\",\"rateLimitTier\":7,\"email\":\"a@b.c\"}"
         "\n"}},
       R"({"authenticated":true,"subscription_type":"max","rate_limit_tier":null,"account_email":"a@b.c","expires_at":null,"token_valid":true})"},
      {{{"output", R"({"loggedIn":"true"})"}}, signed_out},
      {{{"output", R"({"loggedIn":true})"}, {"status", 1}}, signed_out},
      {{{"output", "logged in"}}, signed_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.auth_status.dump());
    folders.set_script({{"auth_status", c.auth_status}});
    EXPECT_EQ(status.answer("get_claude_auth"), c.answer);
  }
}

TEST(StatusCommands, AToolThatNeverAnswersIsStoppedAtTheLimit) {
  StandInFolders folders;
  // Found first on PATH; never ends on its own.
  olvy_os::testing::write_file(folders.bin() / "claude", "#!/bin/sh\nexec sleep 30\n");
  fs::permissions(folders.bin() / "claude", fs::perms(0755));
  StatusHost status;
  // Must be set before the calls below. With 100 ms the limit is reached long before the 30
  // seconds of the sleep are over.
  status.host.app.state<BridgeTimings>().status_query_limit = std::chrono::milliseconds(100);
  EXPECT_EQ(status.answer("get_claude_auth"), signed_out);
  // The two commands report the timeout differently: the login query falls back to the plain
  // signed-out answer, while the connection test names the tool's path and the limit.
  const json test = json::parse(status.answer("test_claude_connection"));
  EXPECT_EQ(test["success"], false);
  EXPECT_EQ(test["error"], "Failed to run " + (folders.bin() / "claude").string() +
                               ": did not finish within 100 ms");
}

}  // namespace
}  // namespace olvy_os::claude_bridge
