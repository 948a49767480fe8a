/*
 * Tests the functions that keep application grants in kesh_apps.json: granting, checking, revoking
 * and listing. A grant asks the verifier for the application's team and stores it; a later check
 * asks again and honours the record only if the two teams agree. FakeVerifier answers from a fixed
 * table and logs each question, so a test sees the outcome and also whether the signature was
 * consulted. The file is the state these calls share, which is why the tests read it directly,
 * damage it, block its folder and change it from several threads.
 */
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "local/consent/app_grants.hpp"
#include "support/temp_dir.hpp"
#include "workspace/workspace_env.hpp"

namespace olvy_os::local::consent {
namespace {

using olvy_os::testing::read_file;
using olvy_os::testing::write_file;
using workspace::testing::WorkspaceEnv;

// A fixed time makes the stamp predictable: it is written as whole seconds since 1970, here
// "1700000000".
const auto at_1700000000 =
    std::chrono::system_clock::time_point{std::chrono::seconds{1'700'000'000}};

// Teams by bundle identifier; an identifier it does not know is not found.
class FakeVerifier final : public SignatureVerifier {
 public:
  explicit FakeVerifier(std::map<std::string, std::string> teams) : teams_(std::move(teams)) {}

  // The answer depends on the identifier alone. The path is only logged, with an empty string
  // standing for no path, so that tests can check what the caller passed on.
  std::expected<std::string, ConsentRefusal> team_id(
      std::string_view bundle_id, const std::optional<std::string>& bundle_path) override {
    {
      // Only the log needs the lock. The table of teams does not change after construction, so
      // threads may look things up in it at the same time.
      std::lock_guard lock(mutex_);
      asked_.emplace_back(bundle_id, bundle_path.value_or(""));
    }
    // Three answers are possible: an identifier outside the table is not found, a listed one with
    // an empty team counts as having no usable signature, and any other gives its team.
    auto found = teams_.find(std::string(bundle_id));
    if (found == teams_.end()) return std::unexpected(refusal(RefusalKind::not_granted));
    if (found->second.empty()) return std::unexpected(refusal(RefusalKind::signature_changed));
    return found->second;
  }

  // Returns a copy made under the lock, so the caller can walk through it while other threads go
  // on adding entries.
  std::vector<std::pair<std::string, std::string>> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::map<std::string, std::string> teams_;
  // Mutable because asked() is const and still has to lock it.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> asked_;
};

class AppGrants : public ::testing::Test {
 protected:
  // Makes the configuration folder but not the store. A first grant must create the store itself,
  // and one test puts a plain file in its place.
  void SetUp() override { std::filesystem::create_directories(env.config()); }
  std::filesystem::path file() const { return env.store() / "kesh_apps.json"; }

  WorkspaceEnv env;
  // The terminal has a valid team here on purpose: when it is refused, the cause must be the block
  // list and not a missing signature.
  FakeVerifier verifier{{{"com.example.PixelStudio", "PXS7K2M9QA"},
                         {"com.example.sketchbook", "SKB3N8W4TT"},
                         {"com.apple.Terminal", "apple-platform"},
                         {"com.example.unsigned", ""}}};
};

TEST_F(AppGrants, AGrantWritesTheFileByteForByte) {
  ASSERT_TRUE(grant_app(verifier, "com.example.PixelStudio", "Pixel Studio", at_1700000000));
  EXPECT_EQ(read_file(file()),
            "[\n"
            "  {\n"
            "    \"bundle_id\": \"com.example.PixelStudio\",\n"
            "    \"team_id\": \"PXS7K2M9QA\",\n"
            "    \"display_name\": \"Pixel Studio\",\n"
            "    \"granted_at\": \"1700000000\"\n"
            "  }\n"
            "]");
  // The mask leaves only the nine permission bits, which must come to 0600: the owner may read and
  // write, and nobody else may do either.
  EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AppGrants, AGrantTimedBefore1970IsStampedZero) {
  // Five seconds before the epoch would otherwise give a stamp of "-5". Negative times are raised
  // to zero, so the stamp holds digits only.
  ASSERT_TRUE(grant_app(verifier, "com.example.PixelStudio", "Pixel",
                        std::chrono::system_clock::time_point{std::chrono::seconds{-5}}));
  EXPECT_EQ(list_app_grants().at(0).granted_at, "0");
}

TEST_F(AppGrants, RefusedGrantsWriteNothing) {
  struct Case {
    const char* bundle_id;
    RefusalKind kind;
    bool asks_for_team;
  };
  const Case cases[] = {
      {"com.apple.Terminal", RefusalKind::blocked, false},
      {"COM.GOOGLECODE.ITERM2", RefusalKind::blocked, false},
      {"com.example.unknown", RefusalKind::not_granted, true},
      {"com.example.unsigned", RefusalKind::signature_changed, true},
  };
  for (const auto& c : cases) {
    // One verifier serves all the cases and its log only grows, so each case compares it with the
    // size noted beforehand. Blocked identifiers must leave it unchanged, because the block list
    // is consulted before the signature.
    const auto asked_before = verifier.asked().size();
    auto granted = grant_app(verifier, c.bundle_id, "App", at_1700000000);
    ASSERT_FALSE(granted.has_value()) << c.bundle_id;
    EXPECT_EQ(granted.error(), refusal(c.kind)) << c.bundle_id;
    EXPECT_EQ(verifier.asked().size() > asked_before, c.asks_for_team) << c.bundle_id;
    EXPECT_FALSE(std::filesystem::exists(file())) << c.bundle_id;
  }
}

TEST_F(AppGrants, ACheckAnswersTheGrantOnlyWhileTheTeamStillMatches) {
  std::filesystem::create_directories(env.store());
  // The records are written by hand because grant_app would refuse several of them: the terminal
  // is blocked, and the verifier does not know com.example.moved.
  write_file(file(), R"([
  {"bundle_id": "COM.EXAMPLE.PIXELSTUDIO", "team_id": "pxs7k2m9qa", "display_name": "Pixel", "granted_at": "1"},
  {"bundle_id": "com.example.sketchbook", "team_id": "OLD9TEAM42", "display_name": "Sketch", "granted_at": "2"},
  {"bundle_id": "com.apple.Terminal", "team_id": "apple-platform", "display_name": "Terminal", "granted_at": "3"},
  {"bundle_id": "com.example.unsigned", "team_id": "X", "display_name": "Tool", "granted_at": "4"},
  {"bundle_id": "com.example.moved", "team_id": "X", "display_name": "Moved", "granted_at": "5"}
])");
  struct Case {
    const char* bundle_id;
    std::expected<std::string, RefusalKind> display_name;
  };
  const Case cases[] = {
      {"com.example.PixelStudio", "Pixel"},  // identifiers and teams ignore ASCII case
      {"com.example.sketchbook", std::unexpected(RefusalKind::signature_changed)},
      {"com.apple.Terminal", std::unexpected(RefusalKind::blocked)},
      {"com.example.unsigned", std::unexpected(RefusalKind::signature_changed)},
      {"com.example.moved", std::unexpected(RefusalKind::not_granted)},  // no longer found
      {"com.example.never", std::unexpected(RefusalKind::not_granted)},
  };
  // For com.example.sketchbook the file holds OLD9TEAM42 while the verifier answers SKB3N8W4TT, so
  // the check refuses with signature_changed. The terminal's stored team does match, yet it is
  // still refused: a record in the file does not override the block list.
  for (const auto& c : cases) {
    auto checked = check_app(verifier, c.bundle_id);
    if (c.display_name) {
      ASSERT_TRUE(checked.has_value()) << c.bundle_id << ": " << checked.error().message;
      EXPECT_EQ(checked->display_name, *c.display_name) << c.bundle_id;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.bundle_id;
      EXPECT_EQ(checked.error(), refusal(c.display_name.error())) << c.bundle_id;
    }
  }
}

TEST_F(AppGrants, TheTeamIsReadFromTheRunningCopyWhenItsPathIsGiven) {
  ASSERT_TRUE(grant_app(verifier, "com.example.sketchbook", "Sketch", at_1700000000,
                        "/Users/me/Sketchbook.app"));
  ASSERT_TRUE(check_app(verifier, "com.example.sketchbook", "/Users/me/Sketchbook.app"));
  // The log holds the questions of both the grant and the check. If either had dropped the path,
  // its entry would show an empty string here.
  for (const auto& [id, path] : verifier.asked()) EXPECT_EQ(path, "/Users/me/Sketchbook.app");
}

TEST_F(AppGrants, RegrantingMovesTheGrantToTheEndAndRevokingIgnoresCase) {
  ASSERT_TRUE(grant_app(verifier, "com.example.PixelStudio", "Pixel", at_1700000000));
  ASSERT_TRUE(grant_app(verifier, "com.example.sketchbook", "Sketch", at_1700000000));
  // This regrants the first application, so [PixelStudio, sketchbook] becomes [sketchbook,
  // PixelStudio]. The new record carries the new name and a stamp of 1700000000 + 9.
  ASSERT_TRUE(grant_app(verifier, "com.example.PixelStudio", "Pixel 2",
                        at_1700000000 + std::chrono::seconds(9)));
  auto grants = list_app_grants();
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(grants[1],
            (AppGrant{"com.example.PixelStudio", "PXS7K2M9QA", "Pixel 2", "1700000009"}));

  ASSERT_TRUE(revoke_app("COM.example.pixelstudio"));
  ASSERT_EQ(list_app_grants().size(), 1u);
  EXPECT_EQ(list_app_grants()[0].bundle_id, "com.example.sketchbook");
}

TEST_F(AppGrants, RevokingWithoutAFileWritesAnEmptyList) {
  // Having nothing to remove is a success, and the list is written out even so, which creates the
  // file.
  ASSERT_TRUE(revoke_app("com.example.absent"));
  EXPECT_EQ(read_file(file()), "[]");
}

TEST_F(AppGrants, ADamagedFileIsNeverOverwrittenAndListsNothing) {
  // The text breaks off inside its first object, so no record can be recovered from it. Reading
  // treats that as no grants, which refuses applications instead of allowing them.
  const std::string damaged = R"([{"bundle_id": "com.example.PixelStudio", )";
  std::filesystem::create_directories(env.store());
  write_file(file(), damaged);
  EXPECT_TRUE(list_app_grants().empty());
  EXPECT_EQ(check_app(verifier, "com.example.PixelStudio").error(),
            refusal(RefusalKind::not_granted));

  // Writing has to fail where reading went on: saving a new list would replace whatever the user
  // could still rescue from the damaged text. The final comparison shows that neither call touched
  // a byte.
  auto granted = grant_app(verifier, "com.example.sketchbook", "Sketch", at_1700000000);
  ASSERT_FALSE(granted.has_value());
  EXPECT_EQ(granted.error().kind, RefusalKind::protected_config);
  EXPECT_EQ(granted.error().message,
            "The settings file kesh_apps.json is not valid JSON. It was left as it is, so nothing "
            "was granted; fix or remove the file, then allow the app again.");
  auto revoked = revoke_app("com.example.PixelStudio");
  ASSERT_FALSE(revoked.has_value());
  EXPECT_EQ(revoked.error(),
            "The settings file kesh_apps.json is not valid JSON. It was left as it is, so the "
            "app's grant was not removed.");
  EXPECT_EQ(read_file(file()), damaged);
}

TEST_F(AppGrants, OneMalformedElementCostsNoOtherGrant) {
  std::filesystem::create_directories(env.store());
  // The first element has no team_id, so it is not listed as a grant, while the one after it works
  // as usual.
  write_file(file(), R"([
  {"bundle_id": "com.example.old", "display_name": "Old", "granted_at": "1"},
  {"bundle_id": "com.example.PixelStudio", "team_id": "PXS7K2M9QA", "display_name": "Pixel", "granted_at": "2"}
])");
  ASSERT_EQ(list_app_grants().size(), 1u);
  ASSERT_TRUE(check_app(verifier, "com.example.PixelStudio"));
  // This grant rewrites the whole file, which is the moment the malformed element could be lost.
  // Since list_app_grants does not show it, the check below searches the raw text.
  ASSERT_TRUE(grant_app(verifier, "com.example.sketchbook", "Sketch", at_1700000000));
  auto grants = list_app_grants();
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(grants[0].bundle_id, "com.example.PixelStudio");
  EXPECT_EQ(grants[1].bundle_id, "com.example.sketchbook");
  EXPECT_NE(read_file(file()).find("\"com.example.old\""), std::string::npos)
      << "the malformed element is kept for the user to mend";
}

TEST_F(AppGrants, AFailedWriteIsReportedByGrantsAndRevokes) {
  // The secure store's place is taken by a plain file, so nothing can be written there.
  write_file(env.store(), "not a folder");
  auto granted = grant_app(verifier, "com.example.PixelStudio", "Pixel", at_1700000000);
  ASSERT_FALSE(granted.has_value());
  // The application had a valid team, so this refusal comes from the failed save alone. A grant
  // that could not be stored must not be reported as given.
  EXPECT_EQ(granted.error(), refusal(RefusalKind::protected_config));

  auto revoked = revoke_app("com.example.PixelStudio");
  ASSERT_FALSE(revoked.has_value()) << "a revoke that wrote nothing is not a success";
  // Only the start and end of the message are compared, which leaves room between them for details
  // of the failure.
  EXPECT_TRUE(revoked.error().starts_with("The settings file kesh_apps.json could not be written."))
      << revoked.error();
  EXPECT_TRUE(revoked.error().ends_with(" The app's grant was not removed.")) << revoked.error();
}

TEST_F(AppGrants, ConcurrentGrantsAndRevokesLoseNoChange) {
  // Gives the revoking thread a record to remove. If a grant read the list before that removal and
  // wrote it back afterwards, this record would return.
  ASSERT_TRUE(grant_app(verifier, "com.example.sketchbook", "Sketch", at_1700000000));
  constexpr int rounds = 25;
  const auto grant_repeatedly = [this](const char* id) {
    for (int i = 0; i < rounds; ++i) {
      EXPECT_TRUE(grant_app(verifier, id, id, at_1700000000 + std::chrono::seconds(i)));
    }
  };
  std::thread pixel(grant_repeatedly, "com.example.PixelStudio");
  std::thread revoker([this] {
    for (int i = 0; i < rounds; ++i) {
      EXPECT_TRUE(revoke_app("com.example.sketchbook"));
      EXPECT_TRUE(revoke_app("com.example.never-granted"));
    }
  });
  // The same application is granted from this thread too, so two threads grant and a third
  // revokes, all on one file. The 50 grants share one identifier and must end as a single record.
  grant_repeatedly("com.example.PixelStudio");
  // Both threads must finish before the file is read, and also before this function returns, since
  // their callables use the fixture.
  pixel.join();
  revoker.join();
  ASSERT_EQ(list_app_grants().size(), 1u) << read_file(file());
  EXPECT_EQ(list_app_grants()[0].bundle_id, "com.example.PixelStudio");

  // Two applications granted at once from two threads both survive.
  std::thread first(grant_repeatedly, "com.example.PixelStudio");
  std::thread second(grant_repeatedly, "com.example.sketchbook");
  first.join();
  second.join();
  auto grants = list_app_grants();
  ASSERT_EQ(grants.size(), 2u) << read_file(file());
  // Compared as a set because the order in the file depends on which thread wrote last.
  std::set<std::string> ids{grants[0].bundle_id, grants[1].bundle_id};
  EXPECT_EQ(ids, (std::set<std::string>{"com.example.PixelStudio", "com.example.sketchbook"}));
}

}  // namespace
}  // namespace olvy_os::local::consent
