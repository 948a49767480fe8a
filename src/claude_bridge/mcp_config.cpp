/*
 * Creates the private folder that gives one tool process its MCP endpoint and bearer token, and
 * judges whether such a folder found on disk is abandoned. McpConfig::create makes the folder,
 * writes the owner and then the token document, and returns an object whose destruction deletes it
 * all, so the caller must keep that object as long as the tool needs the file. The owner text
 * pairs a process id with a start time read from /proc, which is what the staleness check
 * compares.
 */
#include "claude_bridge/mcp_config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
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

// Opening relative to `dir` keeps the read inside the folder already opened. O_NONBLOCK stops a
// named pipe under this name from blocking the open. A single read is enough, as an owner text is
// far shorter than the buffer.
std::optional<std::string> read_small_file(int dir, const char* name) {
  posix::UniqueFd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  char buffer[512];
  const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
  if (got < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(got));
}

// The start time (field 22 of /proc/<pid>/stat), read after the command
// name's closing parenthesis, since the name itself may hold spaces.
std::optional<std::string> start_time_of(long pid) {
  std::string stat;
  {
    posix::UniqueFd fd(::open(fmt::format("/proc/{}/stat", pid).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    char buffer[1024];
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    stat.assign(buffer, static_cast<std::size_t>(got));
  }
  // The name may itself contain a parenthesis, as in "42 (a) b) S 1", so the last one is searched
  // for.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first word after the parenthesis is field 3, so counting starts there and the twentieth
  // word is field 22.
  for (int index = 3; fields >> field; ++index) {
    if (index == 22) return field;
  }
  return std::nullopt;
}

}  // namespace

// The result looks like "4242 987654" with a line break, the form owner_is_alive takes apart.
std::string owner_text_of_this_process() {
  const long pid = ::getpid();
  return fmt::format("{} {}\n", pid, start_time_of(pid).value_or("0"));
}

bool owner_is_alive(std::string_view owner_text) {
  std::istringstream fields{std::string(owner_text)};
  long pid = 0;
  std::string start;
  // Text that is empty, has only one word or starts with something other than a positive number
  // names no process.
  if (!(fields >> pid >> start) || pid <= 0) return false;
  const auto now = start_time_of(pid);
  // If the file says "4242 987654" and process 4242 now reports 1200000, the id has been reused
  // and the owner is gone.
  return now && *now == start;
}

// Both lookups go through one open descriptor, so they concern the same folder even if its path is
// replaced meanwhile. A folder that cannot be opened is reported as not stale and so stays.
bool is_stale_mcp_folder(const std::filesystem::path& folder) {
  posix::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return false;
  if (auto owner = read_small_file(dir.get(), std::string(owner_file_name).c_str())) {
    return !owner_is_alive(*owner);
  }
  struct stat info {};
  // Not following links means that a link of this name counts by itself, even when its target does
  // not exist.
  return ::fstatat(dir.get(), ".mcp.json", &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Works on bytes, so "a b" becomes "a%20b" and a two-byte UTF-8 letter becomes two groups.
// Explicit ranges keep the result independent of the locale.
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
  // The base is joined as it stands, so one ending in a slash would give "//api".
  std::string url = std::string(api_base_url) + "/api/mcp/message";
  char separator = '?';
  if (helper_id) {
    // The std::string is needed: adding a char to a plain literal would move the pointer instead
    // of joining text. With both ids the query is "?helper_id=h1&conversation_id=c1"; with the
    // second alone it is "?conversation_id=c1".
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
  // The replace handler substitutes bytes that are not valid UTF-8, where the default one would
  // throw out of create.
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
  // The mask 0022 picks the write bits of group and others: 0755 passes, 0775 leaves 0020 and is
  // refused.
  if (!S_ISDIR(base_info.st_mode) || base_info.st_uid != ::geteuid() ||
      (base_info.st_mode & 0022) != 0) {
    return std::unexpected(std::string("Failed to create MCP temp dir: ") +
                           "the temporary folder is not private to this user");
  }
  const std::filesystem::path folder = base / ("olvy-mcp-" + ids::new_uuid_v4());
  if (::mkdir(folder.c_str(), 0700) != 0) {
    return std::unexpected("Failed to create MCP temp dir: " + error_text(errno));
  }
  // From here on `config` owns the folder, so every early return below deletes it. It must not be
  // built before mkdir succeeds, or a failure would delete a folder that this call did not make.
  McpConfig config(folder);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return std::unexpected("Failed to stat MCP temp dir: " + error_text(errno));
  }
  // The umask can take bits away from the mode given to mkdir; chmod is not subject to it and sets
  // exactly 0700.
  if (::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected("Failed to chmod MCP temp dir: " + error_text(errno));
  }
  // The owner goes in before the token, so no folder with a token lacks one.
  {
    const std::filesystem::path owner = folder / owner_file_name;
    posix::UniqueFd fd(
        ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    const std::string text = owner_text_of_this_process();
    if (!fd.valid() ||
        ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      return std::unexpected("Failed to write the MCP folder's owner: " + error_text(errno));
    }
  }
  const std::string document =
      mcp_document(mcp_endpoint(api_base_url, helper_id, conversation_id), token);
  const std::filesystem::path file = config.file();
  // The mode is given at creation, so the token is at no moment in a file that others may read.
  posix::UniqueFd fd(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return std::unexpected("Failed to open .mcp.json: " + error_text(errno));
  std::string_view rest = document;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO is reported in its place.
      return std::unexpected("Failed to write .mcp.json: " + error_text(written < 0 ? errno : EIO));
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only at close, so the result is checked before the
  // file is handed to a tool.
  if (const int closed = fd.close_checked(); closed != 0) {
    return std::unexpected("Failed to write .mcp.json: " + error_text(closed));
  }
  return config;
}

// An empty folder_ means that nothing is owned. A moved-from path has no guaranteed value, so
// exchange empties it explicitly; otherwise both destructors could delete the same folder.
McpConfig::McpConfig(McpConfig&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

McpConfig& McpConfig::operator=(McpConfig&& other) noexcept {
  if (this != &other) {
    // The folder held so far goes first, since its path is about to be overwritten. The self-check
    // above keeps an assignment to itself from deleting the folder.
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
  // The error_code form keeps file system errors from being thrown out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

}  // namespace olvy_os::claude_bridge
