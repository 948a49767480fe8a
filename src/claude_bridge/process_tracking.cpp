/*
 * Writes the ids of started tool processes to a file in the home folder and, at the next start-up,
 * reads them back to end those still running. The sweep clears stale MCP folders first, so that
 * happens even when the list is missing or unreadable. It then parses the list leniently, asks
 * `ps` about an id before signalling it, and deletes the list last. Nothing is kept in memory: the
 * file is the link between one run and the next.
 */
#include "claude_bridge/process_tracking.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "claude_bridge/mcp_config.hpp"
#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"
#include "platform/process_runner.hpp"
#include "text/ascii.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr std::string_view log_target = "olvy_os::claude_bridge";

// A decimal 32-bit id, an optional leading "+" allowed.
std::optional<std::uint32_t> parse_pid(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check turns down "12x".
  // 4294967296 is refused as out of range, not wrapped to 0.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Lines that hold no id are skipped, so one damaged line does not lose the rest: "12\n\nabc\n34"
// gives 12 and 34. The last line needs no newline, since an npos length makes substr take what is
// left.
std::vector<std::uint32_t> listed_pids(std::string_view text) {
  std::vector<std::uint32_t> pids;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (auto pid = parse_pid(text::trim_ascii_space(line))) pids.push_back(*pid);
  }
  return pids;
}

// A hung `ps` or `kill` must not stall start-up.
constexpr std::chrono::milliseconds tool_time_limit{10'000};

std::expected<platform::ProcessOutcome, std::string> run_tool(platform::ProcessRunner& runner,
                                                              std::string program,
                                                              std::vector<std::string> arguments) {
  platform::ProcessRequest request;
  request.program = std::move(program);
  request.arguments = std::move(arguments);
  request.time_limit = tool_time_limit;
  return runner.run_process(request);
}

bool looks_like_tool_process(platform::ProcessRunner& runner, std::uint32_t pid) {
  // 0 and ids past the largest process id would reach `kill` as a process
  // group or as -1 (every process): never one of ours.
  if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
  // The system may have given the id to another program since it was listed, so the command line
  // decides. The "=" leaves out the header line; a process that has gone gives no text to match.
  auto listed = run_tool(runner, "ps", {"-p", std::to_string(pid), "-o", "command="});
  if (!listed) return false;
  const std::string command = files::lossy_utf8(listed->standard_output);
  return command.find("claude") != std::string::npos &&
         command.find("stream-json") != std::string::npos;
}

}  // namespace

std::filesystem::path pid_list_path() {
  return paths::home_dir() / pid_list_name;
}

void track_spawned_pid(std::uint32_t pid) {
  // O_APPEND moves to the end of the file as part of the write, and O_CLOEXEC keeps the descriptor
  // out of programs the host executes.
  const int fd = ::open(pid_list_path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const std::string line = fmt::format("{}\n", pid);
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

void remove_stale_mcp_folders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    if (!entry.path().filename().string().starts_with("olvy-mcp-")) continue;
    struct stat info {};
    // lstat reports a link itself and not its target, so a link to a folder fails the directory
    // test below.
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // Another host of this user may be running, its sessions warm.
    if (!is_stale_mcp_folder(entry.path())) continue;
    // remove_all does not follow links inside the folder.
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

void sweep_orphaned_sessions(platform::ProcessRunner& runner) {
  remove_stale_mcp_folders(paths::runtime_dir());
  const std::filesystem::path list = pid_list_path();
  auto text = files::SettingsFile(list).read_text();
  // Leaving here keeps the list on disk; it is deleted only after its ids have been gone through.
  if (!text || !files::is_valid_utf8(*text)) return;

  std::size_t ended = 0;
  for (std::uint32_t pid : listed_pids(*text)) {
    if (!looks_like_tool_process(runner, pid)) continue;
    (void)run_tool(runner, "kill", {"-TERM", std::to_string(pid)});
    ++ended;
  }
  std::error_code ignored;
  std::filesystem::remove(list, ignored);
  if (ended > 0) {
    log::info(log_target,
              fmt::format("[olvy-os] reaped {} orphaned Claude Code session(s) from a previous run",
                          ended));
  }
}

}  // namespace olvy_os::claude_bridge
