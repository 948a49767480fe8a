/*
 * These tests check how the MCP endpoint address is built and how a config lives on disk. Creating
 * one makes a folder below the runtime folder, holding the token file and an owner note, and the
 * config object owns that folder until it is destroyed. Each test that touches the disk first
 * makes a UserFolders, and the failure tests then point XDG_RUNTIME_DIR at a place that must be
 * refused.
 */
#include "claude_bridge/mcp_config.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::read_file;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;

// Uses lstat, so a link would report its own mode rather than its target's. The mask drops the
// file type and keeps the permission and special bits; a missing path leaves the zeroed struct and
// yields 0, which fails the mode checks.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(McpEndpoint, QueryOfTheIdsGivenPercentEncoded) {
  using Id = std::optional<std::string>;
  struct Case {
    std::string base;
    Id helper;
    Id conversation;
    std::string url;
  };
  const Case cases[] = {
      {"https://api.x", "a b&c", "c1",
       "https://api.x/api/mcp/message?helper_id=a%20b%26c&conversation_id=c1"},
      {"https://api.x", std::nullopt, "c1", "https://api.x/api/mcp/message?conversation_id=c1"},
      {"https://api.x", "h-1._~", std::nullopt, "https://api.x/api/mcp/message?helper_id=h-1._~"},
      {"https://api.x", std::nullopt, std::nullopt, "https://api.x/api/mcp/message"},
      {"https://api.x/", std::nullopt, std::nullopt, "https://api.x//api/mcp/message"},
      {"https://api.x", "é/?=", "",
       "https://api.x/api/mcp/message?helper_id=%C3%A9%2F%3F%3D&conversation_id="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(mcp_endpoint(c.base, c.helper, c.conversation), c.url);
  }
}

TEST(McpConfig, WritesAPrivateFolderAndFileRemovedWithTheConfig) {
  UserFolders folders;
  fs::path folder;
  {
    auto config = McpConfig::create("https://api.x", "secret-token", "a b&c", "c1");
    ASSERT_TRUE(config) << config.error();
    folder = config->folder();
    EXPECT_EQ(folder.parent_path(), folders.base() / "run");
    // The name ends in a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
    // or b.
    EXPECT_TRUE(std::regex_match(
        folder.filename().string(),
        std::regex("olvy-mcp-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << folder;
    EXPECT_EQ(config->file(), folder / ".mcp.json");
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(config->file()), 0600u);
    // The folder names this host as its owner, alive while it runs.
    EXPECT_EQ(read_file(folder / "owner"), owner_text_of_this_process());
    EXPECT_TRUE(owner_is_alive(read_file(folder / "owner")));
    EXPECT_FALSE(is_stale_mcp_folder(folder));
    EXPECT_EQ(read_file(config->file()), R"({
  "mcpServers": {
    "olvy-tools": {
      "headers": {
        "Authorization": "Bearer secret-token"
      },
      "type": "http",
      "url": "https://api.x/api/mcp/message?helper_id=a%20b%26c&conversation_id=c1"
    }
  }
})");
    // Ownership moves with the object. The folder must survive the move and go only when the scope
    // ends, where the emptied config is destroyed too.
    McpConfig moved = std::move(*config);
    EXPECT_TRUE(fs::exists(folder / ".mcp.json"));
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(McpConfig, EachConfigGetsAFolderOfItsOwn) {
  UserFolders folders;
  auto first = McpConfig::create("https://api.x", "t", std::nullopt, std::nullopt);
  auto second = McpConfig::create("https://api.x", "t", std::nullopt, std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->folder(), second->folder());
  EXPECT_TRUE(fs::exists(first->file()) && fs::exists(second->file()));
}

TEST(McpConfig, FailsWithASentenceWhenNoFolderCanBeMade) {
  UserFolders folders;
  const fs::path blocker = folders.base() / "not-a-folder";
  write_file(blocker, "");
  // A regular file stands where the runtime folder should be, so no folder can be created below
  // it.
  folders.set("XDG_RUNTIME_DIR", blocker.string());
  auto config = McpConfig::create("https://api.x", "t", std::nullopt, std::nullopt);
  ASSERT_FALSE(config);
  EXPECT_TRUE(config.error().starts_with("Failed to create MCP temp dir: ")) << config.error();
}

TEST(McpConfig, RefusesATemporaryFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  UserFolders folders;
  const fs::path theirs = folders.base() / "theirs";
  fs::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  folders.set("XDG_RUNTIME_DIR", theirs.string());
  auto config = McpConfig::create("https://api.x", "t", std::nullopt, std::nullopt);
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error(),
            "Failed to create MCP temp dir: the temporary folder is not private to this user");
  // The refusal must leave nothing behind in the other user's folder.
  EXPECT_TRUE(fs::is_empty(theirs));
}

}  // namespace
}  // namespace olvy_os::claude_bridge
