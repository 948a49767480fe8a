#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "local/consent/signature.hpp"
#include "platform/process_runner.hpp"
#include "support/build_paths.hpp"
#include "support/run_tool.hpp"
#include "workspace/workspace_env.hpp"

namespace olvy_os::local::consent {
namespace {

using platform::ProcessOutcome;
using platform::ProcessRequest;
using workspace::testing::ScopedVariable;

// Holds both a team and Apple's root authority, as Developer ID output does, so a parser that
// tried the root first would wrongly answer "apple-platform".
constexpr const char* team_report =
    "Executable=/Applications/Pixel.app/Contents/MacOS/Pixel\n"
    "Authority=Developer ID Application: Pixel (PXS7K2M9QA)\n"
    "Authority=Apple Root CA\n"
    "TeamIdentifier=PXS7K2M9QA\n";

// A team that is set beats Apple's root, and the root counts only when no team was found; with
// neither, the answer is a signature_changed refusal. Leading whitespace matters for the team line
// but not for the authority line.
TEST(ParseTeamId, ReadsTheTeamOrApplePlatformOrRefuses) {
  struct Case {
    const char* label;
    std::string output;
    std::optional<std::string> team;  // nothing: refused as a changed signature
  };
  const Case cases[] = {
      {"a normal team", team_report, "PXS7K2M9QA"},
      {"not set with Apple's root",
       "Authority=Software Signing\nAuthority=Apple Root CA\nTeamIdentifier=not set\n",
       "apple-platform"},
      {"NOT SET in capitals with Apple's root", "Authority=Apple Root CA\nTeamIdentifier=NOT SET\n",
       "apple-platform"},
      {"not set without Apple's root", "Authority=Software Signing\nTeamIdentifier=not set\n",
       std::nullopt},
      {"two team lines: the last wins", "TeamIdentifier=FIRST11111\nTeamIdentifier=SECOND2222\n",
       "SECOND2222"},
      {"a later not-set line keeps the earlier team",
       "TeamIdentifier=FIRST11111\nTeamIdentifier=not set\n", "FIRST11111"},
      {"an indented team line is not taken", "  TeamIdentifier=INDENTED00\n", std::nullopt},
      {"an indented Apple root is taken", "\t  Authority=Apple Root CA\n", "apple-platform"},
      {"carriage returns and padding are dropped", "TeamIdentifier=  CRLF123456 \r\n",
       "CRLF123456"},
      {"an empty value is no team", "TeamIdentifier=\nAuthority=Apple Root CA\n", "apple-platform"},
      {"an unsigned bundle", "/x/Tool.app: code object is not signed at all\n", std::nullopt},
      {"no output", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto team = parse_team_id(c.output);
    if (c.team) {
      // Must be an ASSERT: reading *team from a refusal is undefined behaviour, so the test has to
      // stop here.
      ASSERT_TRUE(team.has_value()) << c.label;
      EXPECT_EQ(*team, *c.team) << c.label;
    } else {
      // The streamed *team is evaluated only when the assertion fails, which is exactly when a
      // value exists.
      ASSERT_FALSE(team.has_value()) << c.label << " gave " << *team;
      EXPECT_EQ(team.error(), refusal(RefusalKind::signature_changed)) << c.label;
    }
  }
}

// Answers each program from a function and records every request.
class ScriptedRunner final : public platform::ProcessRunner {
 public:
  using Answer = std::function<std::expected<ProcessOutcome, std::string>(const ProcessRequest&)>;
  explicit ScriptedRunner(Answer answer) : answer_(std::move(answer)) {}

  // The request is copied before the answer is produced, so a program that "cannot start" is still
  // counted and the record outlives the caller's request.
  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override {
    requests.push_back(request);
    return answer_(request);
  }

  // In call order, so tests can check both how many programs ran and which came first.
  std::vector<ProcessRequest> requests;

 private:
  Answer answer_;
};

// A non-zero code still makes an ordinary outcome. A program that could not start at all is a
// std::unexpected instead, and the tests cover both.
ProcessOutcome exited(int code, std::string out, std::string err = "") {
  ProcessOutcome outcome;
  outcome.exit_code = code;
  outcome.standard_output = std::move(out);
  outcome.standard_error = std::move(err);
  return outcome;
}

// A machine with one bundle at /Applications/Pixel.app whose parts a test can
// break: the Spotlight answer, the description and the verification.
struct FakeTools {
  // The blank first line, the padding and the second path are deliberate: the lookup has to skip,
  // trim and take the first path, giving "/Applications/Pixel.app".
  std::expected<ProcessOutcome, std::string> mdfind =
      exited(0, "\n  /Applications/Pixel.app  \n/Other/Pixel.app\n");
  // The report sits in standard error, where codesign writes its description.
  std::expected<ProcessOutcome, std::string> describe = exited(0, "", team_report);
  std::expected<ProcessOutcome, std::string> verify = exited(0, "");

  // Captures a copy of the tools, because callers write FakeTools{}.runner() and the temporary is
  // gone before the runner is first used.
  ScriptedRunner runner() const {
    return ScriptedRunner([tools = *this](const ProcessRequest& request) {
      if (request.program == "mdfind") return tools.mdfind;
      // Both codesign calls share a program name, so the first argument tells them apart. The call
      // to at() throws if the verifier ever passes no arguments.
      if (request.arguments.at(0) == "--verify") return tools.verify;
      return tools.describe;
    });
  }
};

// The identifier mixes capitals, digits, a dot, an underscore and a hyphen to show that the filter
// lets all of them through. The query and the path must each arrive as one whole argument.
TEST(CodesignVerifier, RunsSpotlightDescribeAndVerifyAsArgumentVectors) {
  auto runner = FakeTools{}.runner();
  CodesignVerifier verifier(runner);
  auto team = verifier.team_id("com.example.Pixel_Studio-2", std::nullopt);
  ASSERT_TRUE(team.has_value()) << team.error().message;
  EXPECT_EQ(*team, "PXS7K2M9QA");
  ASSERT_EQ(runner.requests.size(), 3u);
  EXPECT_EQ(runner.requests[0].program, "mdfind");
  EXPECT_EQ(runner.requests[0].arguments,
            std::vector<std::string>{"kMDItemCFBundleIdentifier == 'com.example.Pixel_Studio-2'"});
  EXPECT_EQ(runner.requests[1].program, "codesign");
  EXPECT_EQ(runner.requests[1].arguments,
            (std::vector<std::string>{"-dv", "--verbose=4", "/Applications/Pixel.app"}));
  EXPECT_EQ(
      runner.requests[2].arguments,
      (std::vector<std::string>{"--verify", "--deep", "--strict", "/Applications/Pixel.app"}));
}

// Describing and verifying must both use the given path; otherwise one copy's team could be paired
// with another copy's valid seal.
TEST(CodesignVerifier, ReadsTheRunningCopyWhenItsPathIsKnown) {
  auto runner = FakeTools{}.runner();
  CodesignVerifier verifier(runner);
  ASSERT_TRUE(verifier.team_id("com.example.pixel", "/Users/me/Pixel.app").has_value());
  ASSERT_EQ(runner.requests.size(), 2u) << "Spotlight is not asked";
  EXPECT_EQ(runner.requests[0].arguments.back(), "/Users/me/Pixel.app");
  EXPECT_EQ(runner.requests[1].arguments.back(), "/Users/me/Pixel.app");

  // A path that is not absolute is no path: Spotlight is asked instead.
  auto again = FakeTools{}.runner();
  CodesignVerifier second(again);
  // Handed on as a path, "-dv" would be read by codesign as an option.
  ASSERT_TRUE(second.team_id("com.example.pixel", "-dv").has_value());
  EXPECT_EQ(again.requests.front().program, "mdfind");
}

// The identifier is placed between single quotes in the query. With a'||'b the quote would close
// early and the rest would become query syntax, so such identifiers are refused before any program
// starts.
TEST(CodesignVerifier, NeverQueriesSpotlightWithCharactersOutsideTheFilter) {
  for (const char* id : {"", "com.example.it's", "com.example.two words", "com.example.a'||'b",
                         "com.example.é", "com/example"}) {
    auto runner = FakeTools{}.runner();
    CodesignVerifier verifier(runner);
    auto team = verifier.team_id(id, std::nullopt);
    ASSERT_FALSE(team.has_value()) << id;
    EXPECT_EQ(team.error(), refusal(RefusalKind::not_granted)) << id;
    EXPECT_TRUE(runner.requests.empty()) << id;
  }
}

// Trouble finding the bundle gives not_granted, and trouble from codesign gives signature_changed.
// Each case breaks one tool and leaves the others working, so the refusal can only come from that
// step.
TEST(CodesignVerifier, RefusesEachBrokenStepWithItsKind) {
  const auto with = [](auto edit) {
    FakeTools tools;
    edit(tools);
    return tools;
  };
  struct Case {
    const char* label;
    FakeTools tools;
    RefusalKind kind;
  };
  // Some cases keep tempting output beside the failure. Spotlight exits with 1 yet prints a usable
  // path, and a failed verification follows a description with a good team, so exit codes must be
  // checked before results are believed.
  const Case cases[] = {
      {"Spotlight cannot start",
       with([](FakeTools& t) { t.mdfind = std::unexpected(std::string("no mdfind")); }),
       RefusalKind::not_granted},
      {"Spotlight fails",
       with([](FakeTools& t) { t.mdfind = exited(1, "/Applications/Pixel.app\n"); }),
       RefusalKind::not_granted},
      {"Spotlight finds nothing", with([](FakeTools& t) { t.mdfind = exited(0, " \n\t\n"); }),
       RefusalKind::not_granted},
      {"Spotlight prints bytes that are not UTF-8",
       with([](FakeTools& t) { t.mdfind = exited(0, "/Applications/Pi\xFFxel.app\n"); }),
       RefusalKind::not_granted},
      {"Spotlight lists a relative path",
       with([](FakeTools& t) { t.mdfind = exited(0, "--help\n"); }), RefusalKind::not_granted},
      {"codesign cannot start",
       with([](FakeTools& t) { t.describe = std::unexpected(std::string("no codesign")); }),
       RefusalKind::signature_changed},
      {"an unsigned bundle", with([](FakeTools& t) {
         t.describe = exited(1, "", "x: code object is not signed at all\n");
       }),
       RefusalKind::signature_changed},
      {"a signature that does not verify",
       with([](FakeTools& t) { t.verify = exited(1, "", "x: a sealed resource is missing\n"); }),
       RefusalKind::signature_changed},
      {"verification cannot start",
       with([](FakeTools& t) { t.verify = std::unexpected(std::string("gone")); }),
       RefusalKind::signature_changed},
  };
  for (const auto& c : cases) {
    auto runner = c.tools.runner();
    CodesignVerifier verifier(runner);
    auto team = verifier.team_id("com.example.pixel", std::nullopt);
    ASSERT_FALSE(team.has_value()) << c.label;
    EXPECT_EQ(team.error(), refusal(c.kind)) << c.label;
  }
}

// The report is only in standard output here, so the team proves the fallback. Using value_or
// turns a refusal into a readable mismatch.
TEST(CodesignVerifier, ParsesStandardOutputWhenStandardErrorIsEmpty) {
  FakeTools tools;
  tools.describe = exited(0, "TeamIdentifier=OUT1234567\n", "");
  auto runner = tools.runner();
  CodesignVerifier verifier(runner);
  EXPECT_EQ(verifier.team_id("com.example.pixel", std::nullopt).value_or("refused"), "OUT1234567");
}

// The real process runner, with stand-in `mdfind` and `codesign` scripts first
// on PATH that the simulated Mac of a scenario file answers.
TEST(CodesignVerifier, ReadsTeamsThroughTheRealRunnerAndStandInTools) {
  ScopedVariable path("PATH");
  ScopedVariable scenario("OLVY_SCENARIO");
  ScopedVariable asan("ASAN_OPTIONS");
  const char* old_path = std::getenv("PATH");
  path.set(olvy_os::testing::built_program("tools/stand-ins") + ":" + (old_path ? old_path : ""));
  scenario.set(std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/app_grants.json");
  // Turns off leak checking in sanitized programs started from here on; this process read its own
  // options at startup.
  asan.set("detect_leaks=0");

  platform::PosixProcessRunner runner;
  CodesignVerifier verifier(runner);
  struct Case {
    const char* bundle_id;
    std::optional<std::string> path;
    // Holds either the team or the refusal kind, so one field decides which branch below runs.
    std::expected<std::string, RefusalKind> team;
  };
  const Case cases[] = {
      {"com.example.PixelStudio", std::nullopt, "PXS7K2M9QA"},
      {"com.apple.iCal", std::nullopt, "apple-platform"},
      // Spotlight lists the installed copy first; the running copy has another team.
      {"com.example.sketchbook", std::nullopt, "OLD9TEAM42"},
      {"com.example.sketchbook", "/Users/me/Downloads/Sketchbook.app", "SKB3N8W4TT"},
      {"com.example.patched_notes", std::nullopt, std::unexpected(RefusalKind::signature_changed)},
      {"local.homebrew-tool", std::nullopt, std::unexpected(RefusalKind::signature_changed)},
      {"com.example.nowhere", std::nullopt, std::unexpected(RefusalKind::not_granted)},
  };
  for (const auto& c : cases) {
    auto team = verifier.team_id(c.bundle_id, c.path);
    if (c.team) {
      ASSERT_TRUE(team.has_value()) << c.bundle_id << ": " << team.error().message;
      EXPECT_EQ(*team, *c.team) << c.bundle_id;
    } else {
      ASSERT_FALSE(team.has_value()) << c.bundle_id;
      EXPECT_EQ(team.error().kind, c.team.error()) << c.bundle_id;
    }
  }
}

}  // namespace
}  // namespace olvy_os::local::consent
