#include "updater/updater.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "loopback_server.hpp"
#include "main/updates.hpp"
#include "signing.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "updater/http.hpp"

namespace olvy_os::updater {
namespace {

using nlohmann::json;
using olvy_os::testing::TempDir;
using olvy_os::testing::TestHost;
using testing::LoopbackServer;
using testing::SigningKey;

class RecordingInstaller : public Installer {
 public:
  std::expected<void, std::string> install(std::span<const std::uint8_t> program) override {
    installed.emplace_back(program.begin(), program.end());
    return {};
  }
  std::vector<std::vector<std::uint8_t>> installed;
};

const json check_headers = {{"X-Olvy-App-Version", "2.0.12"},
                            {"X-Olvy-App-Platform", "linux"},
                            {"X-Olvy-Update-Check", "launch"}};

// A host whose updater reads the loopback server's manifest, trusts `key` and
// installs into a recording installer.
struct UpdateRig {
  explicit UpdateRig(const SigningKey& key) {
    installer = std::make_shared<RecordingInstaller>();
    host.app.state<Updater>().configure(
        Settings{server.url("/api/update/latest.json"), key.public_key_file(), installer});
  }

  void offer(const std::string& version, const std::vector<std::uint8_t>& program,
             const std::string& signature) {
    server.answer("/downloads/olvy-os", std::string(program.begin(), program.end()));
    json manifest = {{"version", version},
                     {"notes", "## Fixes\n- one"},
                     {"pub_date", "2026-12-01T10:00:00Z"},
                     {"platforms",
                      {{std::string(platform_key()),
                        {{"url", server.url("/downloads/olvy-os")}, {"signature", signature}}}}}};
    server.answer("/api/update/latest.json", manifest.dump());
  }

  command::CommandResult check() {
    return host.call("plugin:updater|check", {{"headers", check_headers}});
  }

  LoopbackServer server;
  TestHost host;
  std::shared_ptr<RecordingInstaller> installer;
};

const std::vector<std::uint8_t> program = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 42};

TEST(UpdaterCheck, OffersOnlyALaterVersionAndSendsThePagesHeaders) {
  const SigningKey key = SigningKey::make();
  UpdateRig rig(key);
  const std::string signature = key.sign(program, {});

  rig.offer("2.0.12", program, signature);
  auto same = rig.check();
  ASSERT_TRUE(same.has_value()) << same.error();
  EXPECT_EQ(*same, nullptr);

  rig.offer("2.0.13", program, signature);
  auto later = rig.check();
  ASSERT_TRUE(later.has_value()) << later.error();
  ASSERT_TRUE(later->is_object());
  EXPECT_EQ(later->at("version"), "2.0.13");
  EXPECT_EQ(later->at("current_version"), "2.0.12");
  EXPECT_EQ(later->at("date"), "2026-12-01T10:00:00Z");
  EXPECT_EQ(later->at("body"), "## Fixes\n- one");
  EXPECT_TRUE(later->at("rid").is_number_integer());

  auto requests = rig.server.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path, "/api/update/latest.json");
    EXPECT_EQ(request.headers.at("x-olvy-app-version"), "2.0.12");
    EXPECT_EQ(request.headers.at("x-olvy-app-platform"), "linux");
    EXPECT_EQ(request.headers.at("x-olvy-update-check"), "launch");
  }
}

TEST(UpdaterCheck, RefusesHeadersAPageMayNotSet) {
  const SigningKey key = SigningKey::make();
  UpdateRig rig(key);
  rig.offer("2.0.13", program, key.sign(program, {}));
  const json refused[] = {
      {{"Authorization", "Bearer x"}},
      {{"X-Olvy-App-Version", "2.0.12\r\nX-Evil: 1"}},
      {{"X-Olvy-App-Version", 2}},
  };
  for (const auto& headers : refused) {
    auto answer = rig.host.call("plugin:updater|check", {{"headers", headers}});
    ASSERT_FALSE(answer.has_value()) << headers.dump();
    EXPECT_EQ(answer.error(),
              "The update check may send only X-Olvy-... headers with short one-line values.");
  }
  EXPECT_TRUE(rig.server.requests().empty());
}

TEST(UpdaterInstall, InstallsAndRestartsOnlyAVerifiedProgram) {
  const SigningKey key = SigningKey::make();
  const SigningKey other = SigningKey::make();
  std::vector<std::uint8_t> flipped = program;
  flipped[4] ^= 0x01;

  struct Case {
    std::string label;
    std::vector<std::uint8_t> served;
    std::string signature;
    bool installs;
  };
  const Case cases[] = {
      {"one payload byte flipped", flipped, key.sign(program, {}), false},
      {"another key's signature", program, other.sign(program, {}), false},
      {"a good one", program, key.sign(program, {}), true},
  };
  for (const auto& c : cases) {
    UpdateRig rig(key);
    rig.offer("2.0.13", program, c.signature);
    rig.server.answer("/downloads/olvy-os", std::string(c.served.begin(), c.served.end()));
    auto offered = rig.check();
    ASSERT_TRUE(offered.has_value() && offered->is_object()) << c.label;

    auto installed =
        rig.host.call("plugin:updater|download_and_install", {{"rid", offered->at("rid")}});
    if (!c.installs) {
      ASSERT_FALSE(installed.has_value()) << c.label;
      EXPECT_TRUE(installed.error().ends_with("Nothing was installed.")) << installed.error();
      EXPECT_TRUE(rig.installer->installed.empty()) << c.label;
      EXPECT_EQ(rig.host.shell.restarts(), 0) << c.label;
      continue;
    }
    ASSERT_TRUE(installed.has_value()) << c.label << ": " << installed.error();
    ASSERT_EQ(rig.installer->installed.size(), 1u);
    EXPECT_EQ(rig.installer->installed[0], program);
    EXPECT_TRUE(rig.host.pump_until([&] { return rig.host.shell.restarts() == 1; }));
    // Installed once: the release is no longer offered.
    auto again =
        rig.host.call("plugin:updater|download_and_install", {{"rid", offered->at("rid")}});
    EXPECT_FALSE(again.has_value());
  }
}

TEST(UpdaterResources, ClosingAnOfferedUpdateReleasesIt) {
  const SigningKey key = SigningKey::make();
  UpdateRig rig(key);
  rig.offer("2.0.13", program, key.sign(program, {}));
  auto offered = rig.check();
  ASSERT_TRUE(offered.has_value() && offered->is_object());
  const json rid = offered->at("rid");

  EXPECT_TRUE(rig.host.call("plugin:resources|close", {{"rid", rid}}).has_value());
  auto closed_again = rig.host.call("plugin:resources|close", {{"rid", rid}});
  ASSERT_FALSE(closed_again.has_value());
  auto install = rig.host.call("plugin:updater|download_and_install", {{"rid", rid}});
  ASSERT_FALSE(install.has_value());
  EXPECT_EQ(install.error(), "That update is no longer offered; check for updates again.");
  EXPECT_TRUE(rig.installer->installed.empty());
}

TEST(UpdaterCheck, GivesUpOnceTheUpdaterIsStopped) {
  const SigningKey key = SigningKey::make();
  UpdateRig rig(key);
  rig.offer("2.0.13", program, key.sign(program, {}));
  rig.host.app.state<Updater>().stop();
  auto answer = rig.check();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "The update was stopped because Olvy OS is closing.");
}

TEST(UpdaterAddresses, AllowsHttpsAndPlainHttpOnlyToThisMachine) {
  const std::pair<std::string, bool> cases[] = {
      {"https://app.vezira.example/api/update/latest.json", true},
      {"http://127.0.0.1:8421/api/update/latest.json", true},
      {"http://127.0.0.1/x", true},
      {"http://app.vezira.example/api/update/latest.json", false},
      {"http://localhost:8421/x", false},
      {"http://127.0.0.1.example.com/x", false},
      {"https://user:secret@app.vezira.example/x", false},
      {"file:///usr/bin/olvy-os", false},
      {"ftp://127.0.0.1/x", false},
      {"not an address", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(http::allowed_address(url), allowed) << url;
}

TEST(ReplacingInstaller, ReplacesTheTargetWholeWithAnExecutableFile) {
  TempDir dir;
  const auto target = dir / "olvy-os";
  olvy_os::testing::write_file(target, "old program");
  ReplacingInstaller installer(target);
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  ASSERT_TRUE(installer.install(bytes).has_value());
  EXPECT_EQ(olvy_os::testing::read_file(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ReplacingInstaller, FailsWithoutTouchingTheTargetOrLeavingAPartialFile) {
  TempDir dir;
  // A rename cannot replace a folder that holds something: the last step fails.
  const auto occupied = dir / "olvy-os";
  std::filesystem::create_directory(occupied);
  olvy_os::testing::write_file(occupied / "inside", "kept");
  struct Case {
    std::string label;
    std::filesystem::path target;
  };
  const Case cases[] = {
      {"missing folder", dir / "missing" / "olvy-os"},
      {"target that cannot be replaced", occupied},
  };
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  for (const auto& c : cases) {
    auto result = ReplacingInstaller(c.target).install(bytes);
    ASSERT_FALSE(result.has_value()) << c.label;
    EXPECT_TRUE(result.error().ends_with("the running version was kept.")) << result.error();
  }
  EXPECT_EQ(olvy_os::testing::read_file(occupied / "inside"), "kept");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"olvy-os"});
}

TEST(UpdateSettings, ReadsTheTestVariablesOnlyWithTheTestFlag) {
  const auto& ctx = TestHost::shared_context();
  const std::map<std::string, std::string> env = {
      {"OLVY_TEST_UPDATER_ENDPOINT", "http://127.0.0.1:8421/api/update/latest.json"},
      {"OLVY_TEST_UPDATER_PUBKEY", "dGVzdA=="},
      {"OLVY_TEST_UPDATER_INSTALL_TO", "/tmp/olvy-test-target"},
  };
  auto reader = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };

  auto plain = main::update_settings(ctx, false, reader);
  EXPECT_EQ(plain.endpoint, ctx.plugins.updater.endpoints.front());
  EXPECT_EQ(plain.public_key, ctx.plugins.updater.pubkey);
  auto* plain_installer = dynamic_cast<ReplacingInstaller*>(plain.installer.get());
  ASSERT_NE(plain_installer, nullptr);
  EXPECT_EQ(plain_installer->target(), running_program());

  auto tested = main::update_settings(ctx, true, reader);
  EXPECT_EQ(tested.endpoint, "http://127.0.0.1:8421/api/update/latest.json");
  EXPECT_EQ(tested.public_key, "dGVzdA==");
  auto* tested_installer = dynamic_cast<ReplacingInstaller*>(tested.installer.get());
  ASSERT_NE(tested_installer, nullptr);
  EXPECT_EQ(tested_installer->target(), "/tmp/olvy-test-target");
}

}  // namespace
}  // namespace olvy_os::updater
