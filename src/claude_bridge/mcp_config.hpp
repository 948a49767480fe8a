#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// One tool process's private folder holding its `.mcp.json`, which names the
// cloud's MCP endpoint and carries the user's bearer token. The folder goes
// away with the object, and names its owning host so that a later start can
// tell a dead host's folder from a live one's.
namespace olvy_os::claude_bridge {

// The file in each folder naming the host that made it.
inline constexpr std::string_view owner_file_name = "owner";

// This process as an owner: its id and its start time in clock ticks since
// boot, so a later process given the same id is not taken for it.
std::string owner_text_of_this_process();

// Whether the process an owner file names is still running (the same id
// started at the same time). False for text that names no process.
bool owner_is_alive(std::string_view owner_text);

// Whether a folder left by a host should go: its owner is gone, or it holds
// a `.mcp.json` with no owner at all (made before folders named their owner).
// A folder being made right now (neither file yet) stays. Reads `folder`
// without following a link.
bool is_stale_mcp_folder(const std::filesystem::path& folder);

class McpConfig {
 public:
  // A fresh "olvy-mcp-<uuid>" folder (0700) in the per-user runtime folder
  // holding "owner" (this host) and then ".mcp.json" (0600), or the sentence
  // of the step that failed.
  static std::expected<McpConfig, std::string> create(
      std::string_view api_base_url, std::string_view token,
      const std::optional<std::string>& helper_id,
      const std::optional<std::string>& conversation_id);

  McpConfig(McpConfig&& other) noexcept;
  McpConfig& operator=(McpConfig&& other) noexcept;
  McpConfig(const McpConfig&) = delete;
  McpConfig& operator=(const McpConfig&) = delete;
  // Removes the folder and everything in it; failures are ignored.
  ~McpConfig();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file() const { return folder_ / ".mcp.json"; }

 private:
  explicit McpConfig(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void remove();

  std::filesystem::path folder_;
};

// The endpoint: the base URL, "/api/mcp/message", then the query of the ids given.
std::string mcp_endpoint(std::string_view api_base_url, const std::optional<std::string>& helper_id,
                         const std::optional<std::string>& conversation_id);

// Every byte outside A-Z a-z 0-9 - . _ ~ as "%XX".
std::string percent_encode(std::string_view text);

// The document written to ".mcp.json".
std::string mcp_document(std::string_view endpoint, std::string_view token);

}  // namespace olvy_os::claude_bridge
