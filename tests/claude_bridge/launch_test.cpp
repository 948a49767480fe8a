#include "claude_bridge/launch.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "claude_bridge/mcp_config.hpp"
#include "claude_bridge/stand_in.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using olvy_os::testing::read_file;
using olvy_os::testing::write_file;
using testing::StandInFolders;

// The tool's leading arguments in the local, ssh and docker modes. Model and MCP options come
// after them, and the tests compare whole vectors, so the order counts.
const std::vector<std::string> six = {"--input-format",  "stream-json",
                                      "--output-format", "stream-json",
                                      "--verbose",       "--include-partial-messages"};

// Only the mode is set and the optional fields stay absent, so config_of("ssh") alone is a config
// that must be refused for its missing host.
ConnectionConfig config_of(std::string mode) {
  ConnectionConfig config;
  config.mode = std::move(mode);
  return config;
}

TEST(BuildSpawnCommand, ToolArgumentsAndModesCompareExactly) {
  StandInFolders folders;
  const std::string local = (testing::stand_ins() / "claude").string();
  ConnectionConfig with_both = config_of("local");
  with_both.model = "opus";
  // The expected order is the six fixed words, then the model, then the MCP file, ten in all;
  // swapping the two options would fail the comparison.
  std::vector<std::string> ten = six;
  for (const char* word : {"--model", "opus", "--mcp-config", "/run/x/.mcp.json"})
    ten.push_back(word);

  struct Case {
    ConnectionConfig config;
    std::optional<fs::path> mcp;
    std::string program;
    std::vector<std::string> arguments;
  };
  // "SSH", "Docker" and the empty mode all launch the local tool: modes match by exact case, and
  // an unknown one falls back to local instead of failing. Had "SSH" matched ssh, the build would
  // have been refused, since no host is set.
  const Case cases[] = {
      {config_of("local"), std::nullopt, local, six},
      {with_both, fs::path("/run/x/.mcp.json"), local, ten},
      {config_of("SSH"), std::nullopt, local, six},
      {config_of("Docker"), std::nullopt, local, six},
      {config_of(""), std::nullopt, local, six},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.mode);
    auto command = build_spawn_command(c.config, c.mcp);
    ASSERT_TRUE(command) << command.error();
    EXPECT_EQ(command->program, c.program);
    EXPECT_EQ(command->arguments, c.arguments);
    EXPECT_TRUE(command->pipe_output);
    EXPECT_EQ(command->working_directory, folders.folders.root());
  }
}

// A host or container that starts with a dash would be read by ssh or docker as an option, so the
// build must fail before a command exists.
TEST(BuildSpawnCommand, RefusesHostsAndContainersThatReadAsOptions) {
  StandInFolders folders;
  auto ssh = [](std::optional<std::string> host) {
    ConnectionConfig config = config_of("ssh");
    config.ssh_host = std::move(host);
    return config;
  };
  auto docker = [](std::optional<std::string> container) {
    ConnectionConfig config = config_of("docker");
    config.docker_container = std::move(container);
    return config;
  };
  struct Case {
    ConnectionConfig config;
    std::string refusal;
  };
  // An absent value and an empty one give different messages. Leading blanks do not hide a dash,
  // and a value of blanks alone is refused too. The message quotes the value untrimmed and
  // escaped: a tab, -o, a quote, q and a backslash come back as \t-o\"q\\.
  const Case cases[] = {
      {ssh(std::nullopt), "SSH mode requires ssh_host"},
      {ssh("  -oProxyCommand=x"), R"(Invalid ssh_host: "  -oProxyCommand=x")"},
      {ssh("   "), R"(Invalid ssh_host: "   ")"},
      {ssh(""), R"(Invalid ssh_host: "")"},
      {ssh("\t-o\"q\\"), R"(Invalid ssh_host: "\t-o\"q\\")"},
      {docker(std::nullopt), "Docker mode requires docker_container"},
      {docker("-e"), R"(Invalid docker_container: "-e")"},
      {docker(" \n"), R"(Invalid docker_container: " \n")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    auto command = build_spawn_command(c.config, std::nullopt);
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error(), c.refusal);
  }
  // Refused before anything is written.
  EXPECT_FALSE(fs::exists(folders.folders.root()));
  // This file sits directly in the home folder, so the check on the root above would not notice
  // it.
  EXPECT_FALSE(fs::exists(folders.folders.home() / ".claude.json"));
}

// ssh joins the words after the host with spaces and the remote shell splits them again, so each
// word must be quoted to arrive whole. The test checks both sides: the quoted words given to ssh
// and the plain words the tool receives.
TEST(BuildSpawnCommand, SshWordsReachTheRemoteShellQuotedAndTheToolWhole) {
  StandInFolders folders;
  ConnectionConfig config = config_of("ssh");
  // The trailing blank must survive: blanks are ignored when the host is judged, but the host is
  // passed on unchanged.
  config.ssh_host = "host ";
  config.model = "a;touch x";
  auto command = build_spawn_command(config, fs::path("/tmp/it's/.mcp.json"));
  ASSERT_TRUE(command) << command.error();
  EXPECT_EQ(command->program, "ssh");
  // An assertion that stops the test, because the lines below index the first three words.
  ASSERT_GE(command->arguments.size(), 3u);
  EXPECT_EQ(command->arguments[0], "-T");
  EXPECT_EQ(command->arguments[1], "host ");
  EXPECT_EQ(command->arguments[2], "'claude'");

  testing::run_to_end(*command);
  const auto ssh = folders.journal("ssh");
  ASSERT_EQ(ssh.size(), 1u);
  std::vector<std::string> sent = {"-T", "host ", "'claude'"};
  for (const auto& word : six) sent.push_back("'" + word + "'");
  // A single quote cannot appear inside single quotes, so it's becomes 'it'\''s': close the
  // quotes, add an escaped quote, open them again.
  for (const char* word :
       {"'--model'", "'a;touch x'", "'--mcp-config'", R"('/tmp/it'\''s/.mcp.json')"}) {
    sent.push_back(word);
  }
  EXPECT_EQ(ssh[0]["arguments"], json(sent));

  const auto started = folders.journal("start");
  ASSERT_EQ(started.size(), 1u);
  std::vector<std::string> received = six;
  for (const char* word : {"--model", "a;touch x", "--mcp-config", "/tmp/it's/.mcp.json"}) {
    received.push_back(word);
  }
  EXPECT_EQ(started[0]["arguments"], json(received));
  EXPECT_FALSE(fs::exists(folders.folders.root() / "x"));
  // Without the quotes, the shell would end the command at the semicolon and run touch x. The file
  // could land in the command's working folder or in the test's own, so both are checked.
  EXPECT_FALSE(fs::exists("x"));
}

// A shell expands the tilde only when it is unquoted, so ~/ stays outside the quotes, while the
// rest is quoted to keep the blank in "my claude" from splitting the path.
TEST(BuildSpawnCommand, SshToolPathKeepsItsHomePrefixForTheRemoteShell) {
  StandInFolders folders;
  ConnectionConfig config = config_of("ssh");
  config.ssh_host = "box";
  config.binary_path = "~/bin/my claude";
  auto command = build_spawn_command(config, std::nullopt);
  ASSERT_TRUE(command) << command.error();
  EXPECT_EQ(command->arguments[2], "~/'bin/my claude'");
}

// docker exec hands its arguments to the program without a shell in between, so quoting them as
// for ssh would put literal quotes into the tool's arguments. The -i keeps standard input open,
// which the tool needs to read its stream.
TEST(BuildSpawnCommand, DockerRunsTheToolInTheContainerWithArgumentsAsTheyAre) {
  StandInFolders folders;
  ConnectionConfig config = config_of("docker");
  config.docker_container = "box ";
  config.model = "a;touch x";
  auto command = build_spawn_command(config, std::nullopt);
  ASSERT_TRUE(command) << command.error();
  std::vector<std::string> expected = {"exec", "-i", "box ", "claude"};
  expected.insert(expected.end(), six.begin(), six.end());
  expected.push_back("--model");
  expected.push_back("a;touch x");
  EXPECT_EQ(command->program, "docker");
  EXPECT_EQ(command->arguments, expected);

  testing::run_to_end(*command);
  ASSERT_EQ(folders.journal("docker").size(), 1u);
  const auto started = folders.journal("start");
  ASSERT_EQ(started.size(), 1u);
  // Skips exec, -i, the container and claude; the eight words left are the tool's own arguments.
  EXPECT_EQ(started[0]["arguments"],
            json(std::vector<std::string>(expected.begin() + 4, expected.end())));
}

TEST(BuildSpawnCommand, ToolGetsASafeEnvironmentAndTheDefaultWorkingFolder) {
  StandInFolders folders;
  for (const char* name :
       {"GITHUB_TOKEN", "my_api_key", "SENTRY_DSN", "Db_Password", "AWS_SECRET"}) {
    folders.folders.set(name, "hidden");
  }
  const fs::path elsewhere = folders.folders.base() / "elsewhere";
  // This variable must not move the tool: it still starts in the default folder under home, and
  // the folder named here is not even created.
  folders.folders.set("OLVY_WORKSPACE_DIR", elsewhere.string());

  auto command = build_spawn_command(config_of("local"), std::nullopt);
  ASSERT_TRUE(command) << command.error();
  testing::run_to_end(*command, "");
  const auto started = folders.journal("start");
  ASSERT_EQ(started.size(), 1u);
  const auto names = started[0]["environment"].get<std::vector<std::string>>();
  // Names are compared exactly, so a dropped variable has to be looked up in the same case in
  // which it was set.
  auto has = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (const char* kept : {"PATH", "HOME", "OLVY_CLAUDE_JOURNAL"}) EXPECT_TRUE(has(kept)) << kept;
  for (const char* dropped :
       {"GITHUB_TOKEN", "my_api_key", "SENTRY_DSN", "Db_Password", "AWS_SECRET"}) {
    EXPECT_FALSE(has(dropped)) << dropped;
  }
  EXPECT_EQ(started[0]["working_folder"], (folders.folders.home() / "VeziRA").string());
  EXPECT_FALSE(fs::exists(elsewhere));
}

// Calls the filter directly. DATABASE_URL_2 shows that a word counts anywhere in the name, not
// just at its end, and Github_Token that case does not matter.
TEST(BuildSafeEnv, DropsNamesHoldingSecretWordsInAnyCase) {
  StandInFolders folders;
  folders.folders.set("Github_Token", "x");
  // The control: without a variable that must stay, a filter returning an empty environment would
  // pass the other two checks.
  folders.folders.set("OLVY_PLAIN", "kept");
  folders.folders.set("DATABASE_URL_2", "x");
  const auto env = build_safe_env();
  // Gives nothing for a missing name, which keeps a dropped variable distinct from one kept with
  // an empty value.
  auto value_of = [&](const std::string& name) -> std::optional<std::string> {
    for (const auto& [n, v] : env) {
      if (n == name) return v;
    }
    return std::nullopt;
  };
  EXPECT_EQ(value_of("OLVY_PLAIN"), "kept");
  EXPECT_FALSE(value_of("Github_Token"));
  EXPECT_FALSE(value_of("DATABASE_URL_2"));
}

TEST(BuildSpawnCommand, RewritesTheProjectSettingsOnEveryLaunch) {
  StandInFolders folders;
  const fs::path settings = folders.folders.root() / ".claude" / "settings.json";
  const std::string expected = R"({
  "permissions": {
    "allow": [
      "mcp__olvy-tools__*",
      "WebSearch",
      "WebFetch"
    ]
  }
})";
  ASSERT_TRUE(build_spawn_command(config_of("local"), std::nullopt));
  EXPECT_EQ(read_file(settings), expected);
  // Both the Bash permission and the extra key must be gone after the next launch: the file is
  // replaced, not merged.
  write_file(settings, R"({"permissions": {"allow": ["Bash"]}, "extra": true})");
  ASSERT_TRUE(build_spawn_command(config_of("local"), std::nullopt));
  EXPECT_EQ(read_file(settings), expected);
}

TEST(BuildSpawnCommand, TheToolReadsTheMcpFileNamedOnItsCommandLine) {
  StandInFolders folders;
  // The object must outlive the run, since its folder is removed when it is destroyed and the tool
  // would find no file to read.
  auto mcp = McpConfig::create("http://127.0.0.1:9", "tok", "h1", std::nullopt);
  ASSERT_TRUE(mcp) << mcp.error();
  auto command = build_spawn_command(config_of("local"), mcp->file());
  ASSERT_TRUE(command) << command.error();
  testing::run_to_end(*command);
  const auto started = folders.journal("start");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["mcp_config"], read_file(mcp->file()));
}

TEST(BuildSpawnCommand, AFailedBuildLeavesNoMcpFolder) {
  StandInFolders folders;
  fs::path folder;
  {
    auto mcp = McpConfig::create("http://127.0.0.1:9", "tok", std::nullopt, std::nullopt);
    ASSERT_TRUE(mcp) << mcp.error();
    // The path is copied out because the object is gone by the time of the last check.
    folder = mcp->folder();
    auto command = build_spawn_command(config_of("ssh"), mcp->file());
    ASSERT_FALSE(command);
    // The folder is still there after the failed build, so its removal comes from the end of the
    // McpConfig's scope and not from build_spawn_command.
    ASSERT_TRUE(fs::exists(folder));
  }
  EXPECT_FALSE(fs::exists(folder));
}

// Returns the permission bits without the file type, so a regular file's 0100644 compares as 0644.
// If stat fails, the zeroed struct gives 0, which matches no case below.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AcceptFolderTrust, SetsTheFlagOnlyInAReadableObjectAndKeepsTheRest) {
  StandInFolders folders;
  const fs::path user_file = folders.folders.home() / ".claude.json";
  const std::string folder = folders.folders.root().string();
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    // Set on the file before the launch and expected after it, so a rewrite must keep the mode.
    // With no file before, it is the mode of the newly created one.
    mode_t mode;
    std::string after;
  };
  // Keys out of order and all on one line: a rewrite would sort and indent them, so an unchanged
  // text proves that the file was not written again.
  const std::string flag_true_unsorted =
      R"({"zeta": 1, "projects": {")" + folder + R"(": {"hasTrustDialogAccepted": true}}})";
  // Content that does not parse, is not UTF-8 or has the wrong shape stays byte for byte as it
  // was. In the last case the flag turns true while allowedTools, /other, alpha and zeta survive,
  // now sorted and indented by two.
  const Case cases[] = {
      {"absent", std::nullopt, 0600,
       "{\n  \"projects\": {\n    \"" + folder +
           "\": {\n      \"hasTrustDialogAccepted\": true\n    }\n  }\n}"},
      {"invalid JSON", std::string("{\"projects\": "), 0644, "{\"projects\": "},
      {"not an object", std::string("[1, 2]"), 0644, "[1, 2]"},
      {"not UTF-8", std::string("{\"a\": \"\xff\"}"), 0644, "{\"a\": \"\xff\"}"},
      {"projects not an object", std::string(R"({"projects": 3})"), 0644, R"({"projects": 3})"},
      {"flag already true", flag_true_unsorted, 0640, flag_true_unsorted},
      {"flag false",
       R"({"zeta": {"b": 1, "a": 2}, "projects": {")" + folder +
           R"(": {"hasTrustDialogAccepted": false, "allowedTools": []}, "/other": 1}, "alpha": "é"})",
       0644,
       "{\n  \"alpha\": \"é\",\n  \"projects\": {\n    \"/other\": 1,\n    \"" + folder +
           "\": {\n      \"allowedTools\": [],\n      \"hasTrustDialogAccepted\": true\n    }\n  "
           "},\n"
           "  \"zeta\": {\n    \"a\": 2,\n    \"b\": 1\n  }\n}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, so that "no file before" holds whatever the order of the
    // cases.
    fs::remove(user_file);
    if (c.before) {
      write_file(user_file, *c.before);
      fs::permissions(user_file, fs::perms(c.mode));
    }
    // A user file that cannot be used does not stop the launch; the build must succeed in every
    // case.
    ASSERT_TRUE(build_spawn_command(config_of("local"), std::nullopt));
    EXPECT_EQ(read_file(user_file), c.after);
    EXPECT_EQ(mode_of(user_file), c.mode);
  }
}

TEST(AcceptFolderTrust, LeavesAFileItCannotReadAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  StandInFolders folders;
  const fs::path user_file = folders.folders.home() / ".claude.json";
  write_file(user_file, "{}");
  // Write-only, so the read fails while writing would still be allowed. Treating the failed read
  // as an empty file would then replace the user's content.
  fs::permissions(user_file, fs::perms(0200));
  ASSERT_TRUE(build_spawn_command(config_of("local"), std::nullopt));
  // Makes the file readable again for the comparison below.
  fs::permissions(user_file, fs::perms(0600));
  EXPECT_EQ(read_file(user_file), "{}");
}

TEST(ConnectionConfigReader, TextModeRequiredNullIsAbsentOtherKeysIgnored) {
  using Reader = command::args::Reader<ConnectionConfig>;
  ConnectionConfig full = config_of("ssh");
  full.ssh_host = "box";
  full.model = "m";
  full.binary_path = "/b";
  full.docker_container = "c";
  // The expected answer holds either a config or a message, so one comparison covers both
  // outcomes.
  struct Case {
    json value;
    std::expected<ConnectionConfig, std::string> answer;
  };
  // Null counts as absent for the optional fields but is a type error for mode, which must be
  // text. The reader does not judge the mode's value or demand a host; build_spawn_command does
  // that later.
  const Case cases[] = {
      {{{"mode", "local"}}, config_of("local")},
      {{{"mode", "ssh"},
        {"ssh_host", "box"},
        {"model", "m"},
        {"binary_path", "/b"},
        {"docker_container", "c"},
        {"extra", 5}},
       full},
      {{{"mode", "docker"}, {"docker_container", nullptr}, {"model", nullptr}},
       config_of("docker")},
      {json::object(), std::unexpected("missing field `mode`")},
      {{{"mode", 5}}, std::unexpected("invalid type: integer `5`, expected a string")},
      {{{"mode", nullptr}}, std::unexpected("invalid type: null, expected a string")},
      {{{"mode", "ssh"}, {"ssh_host", true}},
       std::unexpected("invalid type: boolean `true`, expected a string")},
      {json("local"),
       std::unexpected(R"(invalid type: string "local", expected struct ConnectionConfig)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(Reader::read(c.value), c.answer);
  }
  // An optional argument that is present but malformed is an error and not an absent connection.
  // The reader's message is kept and prefixed with the argument and the command.
  EXPECT_EQ(command::args::read<std::optional<ConnectionConfig>>(json{{"connection", {{"x", 1}}}},
                                                                 "run_prompt", "connection")
                .error(),
            "invalid args `connection` for command `run_prompt`: missing field `mode`");
}

}  // namespace
}  // namespace olvy_os::claude_bridge
