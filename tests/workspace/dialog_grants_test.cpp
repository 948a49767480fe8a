/*
 * Drives the file choosers and the export commands of a test host and checks which writes the
 * token of a choice allows. A test answers a pending chooser, takes the token from the answer and
 * sends it with a path to an export or folder command, then compares both the reply and the disk.
 * A save token is spent by its first use, even a refused or failed one, while a folder token keeps
 * working until it is 300 seconds old. Grants live in the state of one host, and the fixture's
 * manual clock decides their age.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "support/swap_race.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "workspace/dialog_grants.hpp"

// The chooser commands and the writes their tokens allow, with the host's
// clock moved by hand.
namespace olvy_os::workspace {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using olvy_os::testing::TempDir;
using olvy_os::testing::TestHost;

// The answer for a token the host does not hold: one already spent, one swept, or one issued by
// another host.
constexpr std::string_view invalid = "Invalid or expired export token";
// The answer when the token was still stored but was too old or did not cover the path. The
// difference between the two sentences tells a test whether the grant was present when the call
// came.
constexpr std::string_view mismatch = "Export token expired or path mismatch";

// A success turns into bracketed text with the dumped JSON, so a comparison with an expected
// sentence fails and shows what came back.
std::string error_of(const command::CommandResult& result) {
  return result ? "<ok: " + result->dump() + ">" : result.error();
}

// Binary mode keeps NUL bytes and line breaks as they lie on disk. A file that cannot be opened
// reads as an empty string, just like an empty file.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DialogTokens : public ::testing::Test {
 protected:
  // Calls a picker as a page would and answers its chooser with `choice`.
  command::CommandResult pick(const std::string& name, json args, shell::PickResult choice) {
    // The page's callback fills this local by reference. Pumping the host until it holds a value
    // makes the asynchronous call look synchronous to the tests.
    std::optional<command::CommandResult> answer;
    host.shell.call(
        shell::PageCall{name, std::move(args), "main", std::string(context::app_origin),
                        [&answer](command::CommandResult result) { answer = std::move(result); }});
    // A choice can only be answered once its chooser is pending, so the host is pumped until one
    // pick waits.
    EXPECT_TRUE(host.pump_until([&] { return host.shell.pending_picks() == 1; })) << name;
    EXPECT_TRUE(host.shell.answer_pick(std::move(choice)));
    EXPECT_TRUE(host.pump_until([&] { return answer.has_value(); })) << name;
    // If no answer came, the failed expectation is already recorded, and the caller gets an error
    // result in place of an empty optional.
    return answer.value_or(std::unexpected(std::string("no answer")));
  }

  // The token of a confirmed choice of `path`.
  std::string token_for(const std::string& name, const fs::path& path) {
    auto chosen = pick(
        name, name == "pick_save_path" ? json{{"defaultName", "notes.md"}} : json::object(), path);
    // A cancelled choice is a success holding null, so the object check is needed as well before
    // the fields are read. The caller then gets an empty token.
    if (!chosen || !chosen->is_object()) {
      ADD_FAILURE() << error_of(chosen);
      return {};
    }
    EXPECT_EQ((*chosen)["path"], path.string());
    const std::string token = (*chosen)["token"].get<std::string>();
    EXPECT_EQ(token.size(), 36u);
    return token;
  }

  // The filename sent here is the same for each call, yet the tests find the text at targetPath,
  // so targetPath decides where it lands.
  command::CommandResult export_text(const fs::path& target, const std::string& token,
                                     const std::string& content = "text") {
    return host.call("export_to_path", {{"content", content},
                                        {"filename", "ignored.txt"},
                                        {"targetPath", target.string()},
                                        {"token", token}});
  }

  // Counts stored grants, including those past their lifetime that no sweep has removed yet.
  std::size_t live_tokens() { return host.app.state<DialogGrants>().size(); }

  TempDir dir;
  platform::ManualClock clock;
  // Built from clock and reads it later too, so clock must be declared above it: members are
  // constructed in declaration order and destroyed in reverse.
  TestHost host{platform::default_scenario(), clock};
};

// The chosen file does not exist yet, so the token allows a new name. The second export repeats
// the same path and token and must leave the first content in place.
TEST_F(DialogTokens, ASaveTokenWritesItsFileOnce) {
  const fs::path file = dir / "notes.md";
  const std::string token = token_for("pick_save_path", file);
  EXPECT_EQ(host.shell.suggested_names(), std::vector<std::string>{"notes.md"});
  ASSERT_TRUE(export_text(file, token, "first").has_value());
  EXPECT_EQ(contents(file), "first");
  EXPECT_EQ(error_of(export_text(file, token, "second")), invalid);
  EXPECT_EQ(contents(file), "first");
}

TEST_F(DialogTokens, AFolderTokenServesAFolderAndWritesInsideItWithinItsLifetime) {
  const fs::path chosen = dir / "Export";
  fs::create_directories(chosen);
  const std::string token = token_for("pick_folder_path", chosen);
  // Neither 2024 nor notes exists, so the command has to make the parent as well. The two exports
  // below then write into the new folder with the same token.
  auto made = host.call("ensure_folder_at_path",
                        {{"path", (chosen / "2024" / "notes").string()}, {"token", token}});
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_TRUE(fs::is_directory(chosen / "2024" / "notes"));
  // One second short of the lifetime: at 299 seconds the token is still accepted, at 300 it is
  // refused.
  clock.advance(std::chrono::seconds(299));
  ASSERT_TRUE(export_text(chosen / "2024" / "notes" / "a.md", token, "a").has_value());
  auto bytes = host.call("export_bytes_to_path",
                         {{"bytes", {0, 255, 10}},
                          {"targetPath", (chosen / "2024" / "notes" / "b.bin").string()},
                          {"token", token}});
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_EQ(contents(chosen / "2024" / "notes" / "a.md"), "a");
  // The explicit length of 3 is needed because the first byte is NUL, which would otherwise end
  // the string at once.
  EXPECT_EQ(contents(chosen / "2024" / "notes" / "b.bin"), std::string("\0\xFF\n", 3));
}

TEST_F(DialogTokens, AMismatchIsRefusedAndLeavesAFolderTokenForLaterExports) {
  const fs::path chosen = dir / "Export";
  fs::create_directories(chosen);
  // Export2 and the path with .. both begin with the text of the chosen folder, so a plain prefix
  // comparison would let them through. The NUL case would look like a good x.md to code that stops
  // at the NUL.
  const std::pair<const char*, fs::path> targets[] = {
      {"a sibling sharing the prefix", dir / "Export2" / "x.md"},
      {"climbing out through ..", chosen / ".." / "x.md"},
      {"the parent", dir.path()},
      {"a relative path", "Export/x.md"},
      {"a NUL inside", fs::path((chosen / "x.md").string() + std::string(1, '\0') + "y")},
  };
  const std::string token = token_for("pick_folder_path", chosen);
  for (const auto& [label, target] : targets) {
    EXPECT_EQ(error_of(export_text(target, token)), mismatch) << label;
    EXPECT_TRUE(export_text(chosen / "fine.md", token).has_value()) << label;
  }
  EXPECT_FALSE(fs::exists(dir / "x.md"));
  EXPECT_FALSE(fs::exists(dir / "Export2"));
  // Ten exports, five refused and five written, have neither spent the folder token nor added
  // another.
  EXPECT_EQ(live_tokens(), 1u);

  // A save token is spent by a mismatch, as by its one use.
  const std::string once = token_for("pick_save_path", chosen / "once.md");
  EXPECT_EQ(error_of(export_text(chosen / ".." / "once.md", once)), mismatch);
  EXPECT_EQ(error_of(export_text(chosen / "once.md", once)), invalid);

  // A trailing "/" makes no difference.
  auto made =
      host.call("ensure_folder_at_path", {{"path", chosen.string() + "/"}, {"token", token}});
  EXPECT_TRUE(made.has_value()) << made.error();
}

// A link on the way to the file and a link as the last name get different sentences. Whether the
// file behind the linked folder exists, as victim.txt does and new.txt does not, makes no
// difference.
TEST_F(DialogTokens, AFolderTokenWritesThroughNoLinkOutOfItsFolder) {
  const fs::path chosen = dir / "Export";
  const fs::path out = dir / "Out";
  fs::create_directories(chosen);
  fs::create_directories(out);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(out / "victim.txt") << "untouched";
  fs::create_directory_symlink(out, chosen / "linked-folder");
  fs::create_symlink(out / "victim.txt", chosen / "linked-file.txt");
  const std::string token = token_for("pick_folder_path", chosen);
  const std::string through_folder =
      "Failed to export: the path passes through a link, which could lead outside the folder "
      "you chose; choose a folder inside it.";
  const std::string final_link =
      "Failed to export: that name is a link, which could lead outside the folder you chose; "
      "choose another name.";
  const std::pair<fs::path, std::string> cases[] = {
      {chosen / "linked-folder" / "victim.txt", through_folder},
      {chosen / "linked-folder" / "new.txt", through_folder},
      {chosen / "linked-file.txt", final_link},
  };
  for (const auto& [target, sentence] : cases) {
    EXPECT_EQ(error_of(export_text(target, token, "written")), sentence) << target;
  }
  EXPECT_EQ(contents(out / "victim.txt"), "untouched");
  EXPECT_FALSE(fs::exists(out / "new.txt"));
  // Folder creation answers with the system's own message, so the expected text is built from the
  // error code and not spelled out.
  EXPECT_EQ(error_of(host.call(
                "ensure_folder_at_path",
                {{"path", (chosen / "linked-folder" / "made").string()}, {"token", token}})),
            "Failed to create folder: " +
                std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
  EXPECT_FALSE(fs::exists(out / "made"));
  // The token still serves what lies inside.
  ASSERT_TRUE(export_text(chosen / "inside.txt", token, "fine").has_value());
  EXPECT_EQ(contents(chosen / "inside.txt"), "fine");
}

// A path can be checked while sub is a folder and written after sub has become a link. Swapping
// the two names during 2000 exports aims at that gap.
TEST_F(DialogTokens, AFolderTokenWritesNothingOutsideWhileItsSubfolderIsSwappedForALink) {
  const fs::path chosen = dir / "Export";
  const fs::path out = dir / "Out";
  fs::create_directories(chosen / "sub");
  fs::create_directories(out);
  fs::create_directory_symlink(out, chosen / "sub-link");
  const std::string token = token_for("pick_folder_path", chosen);
  constexpr int calls = 2000;
  int wrote = 0;
  {
    olvy_os::testing::SwapRace race(chosen / "sub", chosen / "sub-link");
    for (int i = 0; i < calls; ++i) {
      const fs::path target = chosen / "sub" / ("e" + std::to_string(i) + ".txt");
      if (export_text(target, token).has_value()) ++wrote;
    }
    race.stop();
    // Without a single swap, the loop would prove nothing about the race.
    EXPECT_GT(race.swaps(), 0u);
  }
  const auto count = [](const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  };
  EXPECT_EQ(count(out), 0) << count(out) << " of " << calls << " exports landed outside";
  // Some exports must succeed, or refusing all of them would pass. Each target has its own name,
  // from e0.txt to e1999.txt, so no write hides another and the files in sub must equal the
  // successes.
  EXPECT_GT(wrote, 0);
  EXPECT_EQ(count(chosen / "sub"), wrote);
}

// The lifetime excludes its end, so exactly 300 seconds is too old. The first late call finds the
// grant and spends it; the second finds nothing, which changes the answer.
TEST_F(DialogTokens, ExpireAtTheirLifetimeAndAreSweptAtTheNextIssue) {
  const fs::path file = dir / "late.md";
  const std::string late = token_for("pick_save_path", file);
  const std::string swept = token_for("pick_save_path", dir / "other.md");
  clock.advance(std::chrono::seconds(300));
  EXPECT_EQ(error_of(export_text(file, late)), mismatch);
  EXPECT_EQ(error_of(export_text(file, late)), invalid);
  EXPECT_FALSE(fs::exists(file));
  // The grant in swept is as old as the spent one but still stored, because age alone removes
  // nothing.
  EXPECT_EQ(live_tokens(), 1u);
  (void)token_for("pick_save_path", dir / "fresh.md");
  // One old grant goes and one new grant comes; without the sweep there would be two.
  EXPECT_EQ(live_tokens(), 1u) << "the 300-second-old grant is swept by the new issue";
  EXPECT_EQ(error_of(export_text(dir / "other.md", swept)), invalid);
}

// A nullopt choice stands for a closed chooser and gives a success with null, while an error text
// from the chooser is passed on word for word.
TEST_F(DialogTokens, CancellingIssuesNoTokenAndANonLocalChoiceAnswersThePickersSentence) {
  for (const char* name : {"pick_save_path", "pick_folder_path"}) {
    const json args =
        std::string(name) == "pick_save_path" ? json{{"defaultName", "a.md"}} : json::object();
    auto cancelled = pick(name, args, std::nullopt);
    ASSERT_TRUE(cancelled.has_value()) << cancelled.error();
    EXPECT_TRUE(cancelled->is_null()) << name;
    EXPECT_EQ(error_of(pick(name, args, std::unexpected(std::string("Not a local place.")))),
              "Not a local place.");
  }
  EXPECT_EQ(live_tokens(), 0u);
}

// Export does not create a missing parent, unlike the folder command. A retry needs a new choice,
// since the failure has used the token up.
TEST_F(DialogTokens, AFailedWriteSpendsTheTokenAndMakesNoFolder) {
  const fs::path file = dir / "missing" / "notes.md";
  const std::string token = token_for("pick_save_path", file);
  EXPECT_EQ(
      error_of(export_text(file, token)),
      "Failed to export: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(error_of(export_text(file, token)), invalid);
}

TEST_F(DialogTokens, AreNotKnownToAnotherHost) {
  const fs::path file = dir / "notes.md";
  const std::string token = token_for("pick_save_path", file);
  TestHost restarted;
  EXPECT_EQ(
      error_of(restarted.call(
          "export_to_path",
          {{"content", "x"}, {"filename", "x"}, {"targetPath", file.string()}, {"token", token}})),
      invalid);
}

// This test does without pick, because pick would answer the chooser before another command could
// run.
TEST_F(DialogTokens, PickersWaitOffTheMainThread) {
  std::optional<command::CommandResult> answer;
  host.shell.call(
      shell::PageCall{"pick_folder_path", json::object(), "main", std::string(context::app_origin),
                      [&answer](command::CommandResult result) { answer = std::move(result); }});
  ASSERT_TRUE(host.pump_until([&] { return host.shell.pending_picks() == 1; }));
  // The chooser is open; the main thread still answers other calls.
  auto info = host.call("get_workspace_info");
  EXPECT_TRUE(info.has_value()) << error_of(info);
  // Still empty here, which shows the workspace call was answered while the picker was waiting and
  // not after it.
  EXPECT_FALSE(answer.has_value());
  ASSERT_TRUE(host.shell.answer_pick(std::nullopt));
  ASSERT_TRUE(host.pump_until([&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->has_value() && (*answer)->is_null());
}

}  // namespace
}  // namespace olvy_os::workspace
