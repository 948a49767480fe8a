#include "claude_bridge/mcp_config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ids/uuid.hpp"
#include "paths/paths.hpp"
#include "posix/unique_fd.hpp"

namespace olvy_os::claude_bridge {
namespace {

std::string error_text(int error) {
  return std::strerror(error);
}

}  // namespace

std::string percent_encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::string mcp_endpoint(std::string_view api_base_url, const std::optional<std::string>& helper_id,
                         const std::optional<std::string>& conversation_id) {
  std::string url = std::string(api_base_url) + "/api/mcp/message";
  char separator = '?';
  if (helper_id) {
    url += separator + std::string("helper_id=") + percent_encode(*helper_id);
    separator = '&';
  }
  if (conversation_id) {
    url += separator + std::string("conversation_id=") + percent_encode(*conversation_id);
  }
  return url;
}

std::string mcp_document(std::string_view endpoint, std::string_view token) {
  nlohmann::json server = {{"headers", {{"Authorization", "Bearer " + std::string(token)}}},
                           {"type", "http"},
                           {"url", std::string(endpoint)}};
  nlohmann::json document = {{"mcpServers", {{"olvy-tools", std::move(server)}}}};
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<McpConfig, std::string> McpConfig::create(
    std::string_view api_base_url, std::string_view token,
    const std::optional<std::string>& helper_id,
    const std::optional<std::string>& conversation_id) {
  const std::filesystem::path base = paths::runtime_dir();
  // The runtime folder is this user's alone (made private when missing); the
  // config folder itself is made by one mkdir that fails on anything already
  // there, so nobody else can have placed it or a link in its stead.
  if (auto made = paths::make_private_dir(base); !made) {
    return std::unexpected("Failed to create MCP temp dir: " + made.error());
  }
  // A folder of someone else's (made first under a guessable name in a shared
  // temporary folder) would let its owner swap ours for one they can read.
  struct stat base_info {};
  if (::stat(base.c_str(), &base_info) != 0) {
    return std::unexpected("Failed to create MCP temp dir: " + error_text(errno));
  }
  if (!S_ISDIR(base_info.st_mode) || base_info.st_uid != ::geteuid() ||
      (base_info.st_mode & 0022) != 0) {
    return std::unexpected(std::string("Failed to create MCP temp dir: ") +
                           "the temporary folder is not private to this user");
  }
  const std::filesystem::path folder = base / ("olvy-mcp-" + ids::new_uuid_v4());
  if (::mkdir(folder.c_str(), 0700) != 0) {
    return std::unexpected("Failed to create MCP temp dir: " + error_text(errno));
  }
  McpConfig config(folder);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return std::unexpected("Failed to stat MCP temp dir: " + error_text(errno));
  }
  if (::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected("Failed to chmod MCP temp dir: " + error_text(errno));
  }
  const std::string document =
      mcp_document(mcp_endpoint(api_base_url, helper_id, conversation_id), token);
  const std::filesystem::path file = config.file();
  posix::UniqueFd fd(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return std::unexpected("Failed to open .mcp.json: " + error_text(errno));
  std::string_view rest = document;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      return std::unexpected("Failed to write .mcp.json: " + error_text(written < 0 ? errno : EIO));
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (const int closed = fd.close_checked(); closed != 0) {
    return std::unexpected("Failed to write .mcp.json: " + error_text(closed));
  }
  return config;
}

McpConfig::McpConfig(McpConfig&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

McpConfig& McpConfig::operator=(McpConfig&& other) noexcept {
  if (this != &other) {
    remove();
    folder_ = std::exchange(other.folder_, {});
  }
  return *this;
}

McpConfig::~McpConfig() {
  remove();
}

void McpConfig::remove() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

}  // namespace olvy_os::claude_bridge
