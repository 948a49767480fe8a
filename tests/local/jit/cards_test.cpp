/*
 * Exercises the checks that let an action go on, refuse it, or stop to ask the user with a card. A
 * call that raises a card blocks until it is answered, so those tests run it on a worker while the
 * test thread pumps the host and replies with the card's nonce. Where no card is expected, the
 * call is made straight from the test. The last test sends the same flow through the olvy-invoke
 * program and looks at the order of its output.
 */
#include "local/jit/cards.hpp"

#include <algorithm>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "main/host.hpp"
#include "support/run_tool.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local::jit {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;

std::string outcome(const std::expected<void, std::string>& r) {
  return r ? "ok" : r.error();
}

// Runs `ask` on a worker, waits for its card, answers it through the command
// as the interface would, and returns both outcomes.
struct Answered {
  std::string respond;
  std::string waiter;
  // Requests seen up to the moment of answering, so a size of 1 means the user was asked once.
  std::vector<json> cards;
};

Answered answer_card(TestHost& host, std::function<std::expected<void, std::string>()> ask,
                     bool allow) {
  // launch::async forces a thread of its own. A deferred call would not start until get(), and the
  // card waited for below would not come up.
  auto waiter = std::async(std::launch::async, std::move(ask));
  Answered out;
  auto card_open = [&] {
    for (const auto& e : host.shell.emitted()) {
      if (e.event == "olvy-grant-request") return true;
    }
    return false;
  };
  // With no card in five seconds the outcome of ask is still collected, and respond and cards stay
  // empty for the caller to notice. get() waits for ask to finish.
  if (!host.pump_until(card_open, 5s)) {
    out.waiter = outcome(waiter.get());
    return out;
  }
  for (const auto& e : host.shell.emitted()) {
    if (e.event == "olvy-grant-request") out.cards.push_back(json::parse(e.payload.dump()));
  }
  // The answer has to go out before waiter.get(): the worker is blocked on this card, and
  // collecting it first would leave nobody to answer.
  auto responded = host.call("local_grant_request_respond",
                             {{"nonce", out.cards.front()["nonce"]}, {"allow", allow}});
  out.respond = responded ? "ok" : responded.error();
  out.waiter = outcome(waiter.get());
  return out;
}

TEST(EnsureFolder, PassesInsideTheWorkspaceWithoutACard) {
  // Declared before the host, so the folders outlive it when the test ends.
  UserFolders folders;
  TestHost host;
  ASSERT_TRUE(host.call("init_workspace").has_value());
  EXPECT_EQ(
      outcome(ensure_folder(host.app, (folders.root() / "workspace" / "new.md").string(), "write")),
      "ok");
  // Runs queued shell work first, so that a card still in the queue would show up in emitted().
  host.shell.run_pending();
  EXPECT_TRUE(host.shell.emitted().empty());
}

TEST(EnsureFolder, RefusesTheHomeFolderAndTheRootWithoutACard) {
  UserFolders folders;
  TestHost host;
  const std::string refused =
      "That path is outside the folders you granted and could not be resolved.";
  EXPECT_EQ(outcome(ensure_folder(host.app, folders.home().string(), "write")), refused);
  // A file straight in the home folder would need a grant for the whole home folder, so it gets
  // the same refusal.
  EXPECT_EQ(outcome(ensure_folder(host.app, (folders.home() / "notes.txt").string(), "write")),
            refused);
  EXPECT_EQ(outcome(ensure_folder(host.app, "/", "write")), refused);
  host.shell.run_pending();
  EXPECT_TRUE(host.shell.emitted().empty());
}

TEST(EnsureFolder, APathHoldingANulIsRefusedWithoutACard) {
  UserFolders folders;
  TestHost host;
  ASSERT_TRUE(host.call("init_workspace").has_value());
  fs::create_directories(folders.home() / "Granted");
  fs::create_directories(folders.home() / "outside");
  ASSERT_TRUE(workspace::grant_folder_access((folders.home() / "Granted").string(), "Granted"));
  // Builds home/Granted/, a NUL, then /../../outside. Cut at the NUL, the path names the granted
  // folder; taken whole, the two ".." steps lead out of it to home/outside. It has to be refused
  // although its first part is granted.
  std::string path = (folders.home() / "Granted").string() + "/";
  path.push_back('\0');
  path += "/../../outside";
  auto answered = host.call("local_ensure_folder", {{"path", path}, {"action", "read it"}});
  ASSERT_FALSE(answered.has_value());
  EXPECT_EQ(answered.error(),
            "That path is outside the folders you granted and could not be resolved.");
  host.shell.run_pending();
  EXPECT_TRUE(host.shell.emitted().empty());
}

TEST(EnsureFolder, AsksForTheFilesFolderAndGrantsItWhenAllowed) {
  UserFolders folders;
  TestHost host;
  fs::create_directories(folders.home() / "Reports");
  // q3.txt is not created: the grant is asked for its parent folder, the one that exists.
  const std::string file = (folders.home() / "Reports" / "q3.txt").string();
  auto answered = answer_card(
      host, [&] { return ensure_folder(host.app, file, "write a file there"); }, true);
  EXPECT_EQ(answered.respond, "ok");
  EXPECT_EQ(answered.waiter, "ok");
  ASSERT_EQ(answered.cards.size(), 1u);
  EXPECT_EQ(answered.cards[0]["kind"], "folder");
  EXPECT_EQ(answered.cards[0]["subject"], (folders.home() / "Reports").string());
  EXPECT_EQ(answered.cards[0]["display_name"], "Reports");
  EXPECT_EQ(answered.cards[0]["action"], "write a file there");
  // The grant was stored, not just used for this one call; the check on the second file relies on
  // that.
  ASSERT_EQ(workspace::load_granted_folders().size(), 1u);
  EXPECT_EQ(workspace::load_granted_folders()[0].path, (folders.home() / "Reports").string());
  // A second file there needs no card.
  EXPECT_EQ(
      outcome(ensure_folder(host.app, (folders.home() / "Reports" / "q4.txt").string(), "write")),
      "ok");
}

TEST(EnsureFolder, RaisesNoCardBeforeTheHostsSetUpHasRun) {
  UserFolders folders;
  TestHost host;
  fs::create_directories(folders.home() / "Reports");
  // The same machine, assembled again but not set up.
  main::Host starting(host.shell, host.runtime, TestHost::shared_context(), host.machine);
  // Made on the test's own thread, where a card would have nobody to answer it, so the call has to
  // return at once.
  EXPECT_EQ(
      outcome(ensure_folder(starting.app(), (folders.home() / "Reports").string(), "read it")),
      not_started_text);
  EXPECT_TRUE(host.shell.emitted().empty());
  EXPECT_TRUE(registry(starting.app()).waiting().empty());
}

TEST(EnsureFolder, NotNowLeavesTheFolderUngranted) {
  UserFolders folders;
  TestHost host;
  fs::create_directories(folders.home() / "Private");
  auto answered = answer_card(
      host,
      [&] { return ensure_folder(host.app, (folders.home() / "Private").string(), "read it"); },
      false);
  // Saying no is a valid answer, so the respond command succeeds; the refusal goes to the waiting
  // call.
  EXPECT_EQ(answered.respond, "ok");
  EXPECT_EQ(answered.waiter,
            "The user was asked on screen to allow access to the folder Private and chose \"Not "
            "now\", so this "
            "action did not run. Respect that — don't retry unless they change their mind, and "
            "never send them to "
            "Settings: the card is the way to allow it.");
  EXPECT_TRUE(workspace::load_granted_folders().empty());
}

TEST(EnsureAccessibility, AnAllowWhileStillOffFailsBothSides) {
  UserFolders folders;
  auto scenario = platform::default_scenario();
  TestHost host(scenario);
  host.mac->set_accessibility_trusted(false);
  auto answered = answer_card(
      host, [&] { return ensure_accessibility(host.app, "click on this Mac"); }, true);
  // Allow does not turn the macOS setting on. The respond command finds it still off and returns
  // an error, and the waiting call fails with a sentence of its own.
  EXPECT_EQ(answered.respond,
            "macOS Accessibility is still off for Olvy OS, so nothing on screen can be read or "
            "pressed. The user has "
            "a card on screen to turn it on; nothing runs until they do.");
  EXPECT_TRUE(answered.waiter.starts_with(
      "The user was asked on screen to turn on macOS Accessibility for Olvy OS"))
      << answered.waiter;
  ASSERT_EQ(answered.cards.size(), 1u);
  // Both sides pass through json, which sorts keys, so the order in the literal does not matter.
  // The nonce is copied from the card because the test cannot know it beforehand.
  EXPECT_EQ(
      answered.cards[0].dump(),
      json::parse(
          R"({"nonce":)" + answered.cards[0]["nonce"].dump() +
          R"(,"kind":"accessibility","subject":"","bundle_id":"","display_name":"Accessibility","action":"click on this Mac"})")
          .dump());
}

TEST(EnsureAccessibility, PassesWithoutACardWhenTrusted) {
  TestHost host;
  EXPECT_EQ(outcome(ensure_accessibility(host.app, "read")), "ok");
  EXPECT_EQ(outcome(ensure_screen_recording(host.app, "see")), "ok");
}

TEST(GrantRequestRespond, AnswersAnUnknownNonceWithTheExpiredSentence) {
  TestHost host;
  auto result = host.call("local_grant_request_respond", {{"nonce", "0000"}, {"allow", true}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "That permission request has expired or was already answered.");
}

TEST(CardsThroughInvoke, SyncCallsAreAnsweredWhileACardWaits) {
  UserFolders folders;
  fs::create_directories(folders.home() / "Exports");
  std::string script;
  // One step per line. The pause gives the card time to open before the two sync calls, and the
  // respond step picks the card by kind, since a script written beforehand cannot know its nonce.
  for (const json& line : {
           json{{"cmd", "local_ensure_folder"},
                {"args",
                 {{"path", (folders.home() / "Exports").string()}, {"action", "save there"}}}},
           json{{"sleep_ms", 100}},
           json{{"cmd", "local_driving_resume"}},
           json{{"cmd", "is_path_accessible"}, {"args", {{"path", "/etc"}}}},
           json{{"respond", {{"kind", "folder"}, {"allow", true}}}},
       }) {
    script += line.dump() + "\n";
  }
  // HOME and XDG_CONFIG_HOME point the program at the test's own folders.
  auto run = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {}, script,
      {"HOME=" + folders.home().string(), "XDG_CONFIG_HOME=" + folders.config().string()});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  std::vector<std::string> order;
  for (const auto& line : run.lines) {
    auto j = json::parse(line);
    order.push_back(j.contains("event") ? j["event"].get<std::string>()
                                        : j["cmd"].get<std::string>());
  }
  // A missing name gets order.size(), here 6, so a sync call that was not answered fails the
  // comparisons below.
  auto at = [&](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  ASSERT_EQ(order.size(), 6u) << run.out;
  // The sync calls sent while the card waited were answered before it was,
  // and the waiting call only after them.
  EXPECT_LT(at("local_driving_resume"), at("local_ensure_folder")) << run.out;
  EXPECT_LT(at("is_path_accessible"), at("local_ensure_folder")) << run.out;
  EXPECT_LT(at("local_driving_resume"), at("local_grant_request_respond")) << run.out;
  EXPECT_LT(at("is_path_accessible"), at("local_grant_request_respond")) << run.out;
  // Order alone does not show success; this checks that the waiting call ended with the folder
  // allowed.
  EXPECT_NE(run.out.find(R"("cmd":"local_ensure_folder","ok":null)"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace olvy_os::local::jit
