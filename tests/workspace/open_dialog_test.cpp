/*
 * Drives the open chooser through a test host in place of a real window. A test sends a page call,
 * pumps the host until a chooser is pending, answers it with paths or an error, and pumps again
 * until the page has its result. Along the way it checks the request the chooser received, the
 * arguments and origins that are refused, and which files become readable once chosen. An answer
 * can only be given while a chooser is pending, so the waits between the steps are part of the
 * order.
 */
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/origin.hpp"
#include "local_fs/reads.hpp"
#include "support/test_host.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

// The open chooser as a page calls it: what it is asked for, what the page
// gets back, and what is refused before any chooser shows.
namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using olvy_os::testing::TestHost;

constexpr const char* open_dialog = "plugin:dialog|open";

// Puts both outcomes in one string so that a table can hold either. A path is dumped as JSON and
// keeps its quotes, which sets it apart from an error sentence; a cancelled chooser reads as null
// without quotes.
std::string shown(const command::CommandResult& result) {
  return result ? result->dump() : result.error();
}

using Paths = std::vector<fs::path>;

// GoogleTest builds a new fixture for each test, so requests recorded by the host add up within
// one test but do not reach the next.
class OpenDialog : public ::testing::Test {
 protected:
  // Calls the open dialog as the app's page would; the chooser is answered with `choice`.
  command::CommandResult open(json args, shell::PickFilesResult choice) {
    auto answer = start(std::move(args));
    // The call does not show its chooser at once, so the answer has to wait until one is pending.
    EXPECT_TRUE(host.pump_until([&] { return host.shell.pending_picks() == 1; }));
    EXPECT_TRUE(host.shell.answer_pick_files(std::move(choice)));
    EXPECT_TRUE(host.pump_until([&] { return answer->has_value(); }));
    // The checks above do not stop this helper, so a call that never finished comes back as an
    // error and not as a read of an empty optional.
    return answer->value_or(std::unexpected(std::string("no answer")));
  }

  // Sends the call and returns at once, leaving the chooser to the test. The callback shares
  // ownership of the slot, so a result that arrives after the caller has gone still has somewhere
  // to go.
  std::shared_ptr<std::optional<command::CommandResult>> start(
      json args, std::string origin = std::string(context::app_origin),
      const char* command = open_dialog) {
    auto answer = std::make_shared<std::optional<command::CommandResult>>();
    host.shell.call(
        shell::PageCall{command, std::move(args), "main", std::move(origin),
                        [answer](command::CommandResult result) { *answer = std::move(result); }});
    return answer;
  }

  TestHost host;
};

// The shape of the answer follows `multiple`, not the number of paths: one path is still a list
// when several were allowed. Cancelling gives null in both modes, and two paths for a single
// choice are an error, not a silent pick of the first.
TEST_F(OpenDialog, AnswersAPathAListOrNull) {
  struct Case {
    const char* label;
    json args;
    // Paths stand for a choice, an empty list for a cancelled chooser, and an unexpected value for
    // a chooser that failed.
    shell::PickFilesResult choice;
    std::string expected;  // the answer, or the error sentence
  };
  const Case cases[] = {
      {"several allowed, two chosen",
       {{"multiple", true}},
       Paths{"/home/u/VeziRA/a.md", "/home/u/Documents/b c.pdf"},
       R"(["/home/u/VeziRA/a.md","/home/u/Documents/b c.pdf"])"},
      {"several allowed, one chosen: still a list",
       {{"multiple", true}},
       Paths{"/tmp/one.txt"},
       R"(["/tmp/one.txt"])"},
      {"one file", {{"multiple", false}}, Paths{"/tmp/one.txt"}, R"("/tmp/one.txt")"},
      {"one file, nothing said about several", json::object(), Paths{"/tmp/one.txt"},
       R"("/tmp/one.txt")"},
      {"one file, several chosen anyway", json::object(), Paths{"/tmp/a", "/tmp/b"},
       "Only one file can be chosen here."},
      {"cancelled, several allowed", {{"multiple", true}}, Paths{}, "null"},
      {"cancelled, one file", json::object(), Paths{}, "null"},
      {"a choice that is no local path",
       {{"multiple", true}},
       std::unexpected(std::string("The chosen location is not a local path.")),
       "The chosen location is not a local path."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(open(c.args, c.choice)), c.expected) << c.label;
  }
}

TEST_F(OpenDialog, ShowsTheFiltersAndCaptionThePageNamed) {
  // Covers what must arrive unchanged: a hyphen inside an extension, upper case, and a filter
  // whose list of extensions is empty.
  const json filters = json::array({
      {{"name", "Documents"}, {"extensions", {"pdf", "md", "tar-gz"}}},
      {{"name", "Images"}, {"extensions", {"png", "JPG"}}},
      {{"name", "All"}, {"extensions", json::array()}},
  });
  // The chooser is cancelled here because only the request it received matters.
  ASSERT_EQ(
      shown(open({{"multiple", true}, {"filters", filters}, {"title", "Select files to upload"}},
                 Paths{})),
      "null");
  // A cancelled call still succeeds: it has a value, and that value is JSON null. With no
  // arguments it also records what the defaults are.
  ASSERT_TRUE(open(json::object(), Paths{}).has_value());
  const auto requests = host.shell.open_requests();
  // Stops the test before the indexing below if a request is missing.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].multiple);
  EXPECT_EQ(requests[0].title, "Select files to upload");
  ASSERT_EQ(requests[0].filters.size(), 3u);
  EXPECT_EQ(requests[0].filters[0].name, "Documents");
  EXPECT_EQ(requests[0].filters[0].extensions, (std::vector<std::string>{"pdf", "md", "tar-gz"}));
  EXPECT_EQ(requests[0].filters[1].extensions, (std::vector<std::string>{"png", "JPG"}));
  EXPECT_TRUE(requests[0].filters[2].extensions.empty());
  // Without arguments the request is for a single file, with no filters and no caption.
  EXPECT_FALSE(requests[1].multiple);
  EXPECT_TRUE(requests[1].filters.empty());
  EXPECT_EQ(requests[1].title, "");
}

// Bad arguments must be answered with an error while no chooser is up. An empty caption is refused
// when the page sends one, although leaving the caption out is fine and reaches the chooser as an
// empty text.
TEST_F(OpenDialog, RefusesWhatIsNoFilterBeforeAnyChooserShows) {
  const std::string prefix = "invalid args `filters` for command `plugin:dialog|open`: ";
  struct Case {
    const char* label;
    json args;
    std::string expected;
  };
  // Nested braces become a JSON object when each element is a pair that starts with a string, and
  // a list otherwise. That is why a single filter has one more pair of braces: it makes a list
  // that holds one object.
  const Case cases[] = {
      {"filters not a list",
       {{"filters", "pdf"}},
       prefix + "invalid type: string \"pdf\", expected a sequence"},
      {"a filter that is not a map",
       {{"filters", {"pdf"}}},
       prefix + "invalid type: string \"pdf\", expected a map"},
      {"a filter without a name",
       {{"filters", {{{"extensions", {"pdf"}}}}}},
       prefix + "a filter is {name, extensions}"},
      {"a filter without extensions",
       {{"filters", {{{"name", "Docs"}}}}},
       prefix + "a filter is {name, extensions}"},
      {"a wildcard",
       {{"filters", {{{"name", "Docs"}, {"extensions", {"*"}}}}}},
       prefix +
           "the extension \"*\" of the filter \"Docs\" is not letters, digits, '-', '_' or '+'"},
      {"a path in an extension",
       {{"filters", {{{"name", "Docs"}, {"extensions", {"../x"}}}}}},
       prefix +
           "the extension \"../x\" of the filter \"Docs\" is not letters, digits, '-', '_' or '+'"},
      {"an empty extension",
       {{"filters", {{{"name", "Docs"}, {"extensions", {""}}}}}},
       prefix +
           "the extension \"\" of the filter \"Docs\" is not letters, digits, '-', '_' or '+'"},
      {"a number for an extension",
       {{"filters", {{{"name", "Docs"}, {"extensions", {7}}}}}},
       prefix + "the extension 7 of the filter \"Docs\" is not letters, digits, '-', '_' or '+'"},
      {"an empty caption",
       {{"title", ""}},
       "invalid args `title` for command `plugin:dialog|open`: a caption is 1 to 200 characters "
       "on one line"},
      {"a caption on two lines",
       {{"title", "Select\nfiles"}},
       "invalid args `title` for command `plugin:dialog|open`: a caption is 1 to 200 characters "
       "on one line"},
      {"a caption that is no text",
       {{"title", 7}},
       "invalid args `title` for command `plugin:dialog|open`: invalid type: integer `7`, expected "
       "a string"},
      {"several as a word",
       {{"multiple", "yes"}},
       "invalid args `multiple` for command `plugin:dialog|open`: invalid type: string \"yes\", "
       "expected a boolean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(host.call(open_dialog, c.args)), c.expected) << c.label;
    // Nothing in this loop answers a chooser, so arguments that were wrongly accepted would show
    // up here as a pending one.
    EXPECT_EQ(host.shell.pending_picks(), 0u) << c.label;
  }
  // Also rules out a chooser that was asked for and had already gone by the time of the check
  // above.
  EXPECT_TRUE(host.shell.open_requests().empty());
}

// Leaves a chooser unanswered while another command runs, then makes the same call from a foreign
// origin, which must be refused without a chooser.
TEST_F(OpenDialog, WaitsOffTheMainThreadAndOnlyForTheAppsPages) {
  auto answer = start({{"multiple", true}});
  ASSERT_TRUE(host.pump_until([&] { return host.shell.pending_picks() == 1; }));
  // The chooser is open; the main thread still answers other calls.
  EXPECT_TRUE(host.call("get_workspace_info").has_value());
  // The other call came back while this one is still waiting, so neither holds up the other.
  EXPECT_FALSE(answer->has_value());
  ASSERT_TRUE(host.shell.answer_pick_files(Paths{"/tmp/x.md"}));
  ASSERT_TRUE(host.pump_until([&] { return answer->has_value(); }));
  // The first star follows the shared pointer, the second opens the optional, which the wait above
  // has shown to be filled.
  EXPECT_EQ(shown(**answer), R"(["/tmp/x.md"])");

  // Only the origin differs from the first call, so the refusal cannot come from the arguments.
  auto remote = start({{"multiple", true}}, "https://example.com");
  ASSERT_TRUE(host.pump_until([&] { return remote->has_value(); }));
  EXPECT_EQ(shown(**remote), "Shell command plugin:dialog|open is not allowed from this page.");
  EXPECT_EQ(host.shell.pending_picks(), 0u);
}

// The folder picker is answered through the same test shell but has a sentence of its own for too
// many paths.
TEST_F(OpenDialog, AOnePathPickerRefusesSeveralPaths) {
  auto answer = start(json::object(), std::string(context::app_origin), "pick_folder_path");
  ASSERT_TRUE(host.pump_until([&] { return host.shell.pending_picks() == 1; }));
  ASSERT_TRUE(host.shell.answer_pick_files(Paths{"/tmp/a", "/tmp/b"}));
  ASSERT_TRUE(host.pump_until([&] { return answer->has_value(); }));
  EXPECT_EQ(shown(**answer), "Only one path can be chosen here.");
}

// A file chosen in the chooser is the user's consent to read that file, and
// nothing next to it; the reads still refuse what they always refuse.
TEST_F(OpenDialog, AChosenFileBecomesReadableButNotItsFolderOrNeighbours) {
  testing::WorkspaceEnv env;
  init_workspace();
  const fs::path documents = env.home() / "Documents";
  fs::create_directories(documents / ".ssh");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next step.
  const auto write = [](const fs::path& path, std::string_view text) {
    std::ofstream(path) << text;
  };
  write(documents / "report.txt", "picked");
  write(documents / "neighbour.txt", "not picked");
  write(documents / ".ssh" / "notes.txt", "a credential folder");
  write(documents / "target.txt", "behind a link");
  // The link is what gets chosen, while the table below reads its target: the consent covers the
  // file the link led to at that moment.
  fs::create_symlink(documents / "target.txt", documents / "link.txt");
  write(documents / "moved.txt", "picked, then replaced by a link");

  const std::string refused(local_fs::outside_grants_sentence);
  // Reads through the host as a page would, so a result is either the quoted text or the refusal
  // sentence.
  const auto read = [&](const fs::path& path) {
    return shown(host.call("local_read_text_file", {{"path", path.string()}}));
  };
  // Refused before the choice, which shows that the later success comes from choosing the file and
  // not from where it lies.
  ASSERT_EQ(read(documents / "report.txt"), refused);

  ASSERT_TRUE(
      open({{"multiple", true}}, Paths{documents / "report.txt", documents / ".ssh" / "notes.txt",
                                       documents / "link.txt", documents / "moved.txt"})
          .has_value());
  // The swap has to come after the choice. The path is the one the user picked, but it now leads
  // to a file outside that was never chosen, so reading it must fail.
  fs::remove(documents / "moved.txt");
  write(env.outside() / "elsewhere.txt", "elsewhere");
  fs::create_symlink(env.outside() / "elsewhere.txt", documents / "moved.txt");

  struct Case {
    const char* label;
    fs::path path;
    std::string expected;
  };
  // A path is judged by where it leads, not by its spelling: going up and back into Documents
  // reaches the same file. Choosing does not lift the refusal for the .ssh folder.
  const Case cases[] = {
      {"the chosen file", documents / "report.txt", R"("picked")"},
      {"the chosen file by another spelling", documents / ".." / "Documents" / "report.txt",
       R"("picked")"},
      {"a chosen link, as it resolved when chosen", documents / "target.txt", R"("behind a link")"},
      {"a file beside it", documents / "neighbour.txt", refused},
      {"a chosen file in a credential folder", documents / ".ssh" / "notes.txt", refused},
      {"a chosen file replaced by a link since", documents / "moved.txt", refused},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.label;
  // Four paths under this folder were chosen, yet listing the folder itself stays refused.
  EXPECT_EQ(shown(host.call("local_read_dir", {{"path", documents.string()}})), refused);
}

}  // namespace
}  // namespace olvy_os::workspace
