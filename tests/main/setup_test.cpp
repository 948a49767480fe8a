#include "main/setup.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "claude_bridge/process_tracking.hpp"
#include "claude_bridge/session_pool.hpp"
#include "local/jit/registry.hpp"
#include "local/watch/session.hpp"
#include "main/host.hpp"
#include "main/startup.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::main {
namespace {

namespace fs = std::filesystem;
using olvy_os::testing::log_message;
using olvy_os::testing::read_file;
using olvy_os::testing::TempDir;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The settings move, one case per row: what the old ".config" folder and the
// store hold before, and what each holds after.
TEST(MigrateStoreFiles, MovesOnlyWhatIsSafeToMove) {
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* label;
    Files old_before;
    Files store_before;
    Files old_after;
    Files store_after;
  };
  const std::vector<Case> cases = {
      {"both files are moved",
       {{"workspace.json", "{\"granted_folders\":[]}"}, {"kesh_apps.json", "{\"apps\":[1]}"}},
       {},
       {},
       {{"workspace.json", "{\"granted_folders\":[]}"}, {"kesh_apps.json", "{\"apps\":[1]}"}}},
      {"an existing new file is kept, and so is the old one",
       {{"workspace.json", "old"}, {"kesh_apps.json", "apps"}},
       {{"workspace.json", "new"}},
       {{"workspace.json", "old"}},
       {{"workspace.json", "new"}, {"kesh_apps.json", "apps"}}},
      {"nothing to move", {}, {}, {}, {}},
      {"a half-written copy from an interrupted move is removed and the move redone",
       {{"workspace.json", "complete original"}},
       {{".workspace.json.moving", "compl"}},
       {},
       {{"workspace.json", "complete original"}}},
      {"an old file equal to the store's copy is kept",
       {{"kesh_apps.json", "same"}, {"workspace.json", "{}"}},
       {{"kesh_apps.json", "same"}, {"workspace.json", "{}"}},
       {{"kesh_apps.json", "same"}, {"workspace.json", "{}"}},
       {{"kesh_apps.json", "same"}, {"workspace.json", "{}"}}},
      {"an empty file is moved too", {{"kesh_apps.json", ""}}, {}, {}, {{"kesh_apps.json", ""}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path old_folder = dir / "VeziRA" / ".config";
    const fs::path store = dir / "config" / "VeziRA";
    fs::create_directories(old_folder);
    if (!c.store_before.empty()) fs::create_directories(store);
    for (const auto& [name, content] : c.old_before) write_file(old_folder / name, content);
    for (const auto& [name, content] : c.store_before) write_file(store / name, content);

    migrate_store_files(old_folder, store);

    Files old_after;
    for (const auto& name : names_in(old_folder)) old_after[name] = read_file(old_folder / name);
    Files store_after;
    for (const auto& name : names_in(store)) store_after[name] = read_file(store / name);
    EXPECT_EQ(old_after, c.old_after) << c.label;
    EXPECT_EQ(store_after, c.store_after) << c.label;
    struct stat info {};
    ASSERT_EQ(::stat(store.c_str(), &info), 0) << c.label << ": the store folder is made";
    if (c.store_before.empty()) {
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.label;
    }
    for (const auto& [name, content] : c.store_after) {
      if (c.store_before.contains(name)) continue;
      ASSERT_EQ(::stat((store / name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u) << c.label << ": " << name;
    }
  }
}

TEST(MigrateStoreFiles, AStoreThatIsALinkToTheOldFolderKeepsTheSettings) {
  TempDir dir;
  const fs::path old_folder = dir / "VeziRA" / ".config";
  const fs::path store = dir / "config" / "VeziRA";
  fs::create_directories(old_folder);
  fs::create_directories(store.parent_path());
  fs::create_directory_symlink(old_folder, store);
  write_file(old_folder / "workspace.json", "{\"granted_folders\":[]}");
  write_file(old_folder / "kesh_apps.json", "[]");

  migrate_store_files(old_folder, store);

  // One file seen through two names: nothing may be deleted.
  EXPECT_EQ(names_in(old_folder), (std::vector<std::string>{"kesh_apps.json", "workspace.json"}));
  EXPECT_EQ(read_file(store / "workspace.json"), "{\"granted_folders\":[]}");
  EXPECT_EQ(read_file(store / "kesh_apps.json"), "[]");
}

TEST(MigrateStoreFiles, LeavesAnUnreadableOldFileAndWritesNothing) {
  TempDir dir;
  const fs::path old_folder = dir / "VeziRA" / ".config";
  const fs::path store = dir / "store";
  // A folder where the file should be: it exists but cannot be read as a file
  // (a permission bit would not stop a test run as root).
  fs::create_directories(old_folder / "workspace.json");
  write_file(old_folder / "kesh_apps.json", "apps");

  migrate_store_files(old_folder, store);

  EXPECT_TRUE(fs::is_directory(old_folder / "workspace.json"));
  EXPECT_EQ(names_in(store), std::vector<std::string>{"kesh_apps.json"}) << "and no temporary file";
}

TEST(MigrateStoreFiles, MovesNothingWhenTheStoreIsTheOldFolder) {
  TempDir dir;
  const fs::path old_folder = dir / "root" / ".config";
  fs::create_directories(old_folder);
  write_file(old_folder / "workspace.json", "w");
  migrate_store_files(old_folder, dir / "root" / "." / ".config" / "");
  EXPECT_EQ(names_in(old_folder), std::vector<std::string>{"workspace.json"});
}

TEST(MigrateStoreFiles, MovesNothingWhenTheWorkspaceFolderIsSetByTheEnvironment) {
  UserFolders folders;
  folders.set("OLVY_WORKSPACE_DIR", "Elsewhere");
  const fs::path old_folder = folders.home() / "Elsewhere" / ".config";
  fs::create_directories(old_folder);
  write_file(old_folder / "workspace.json", "w");
  write_file(old_folder / "kesh_apps.json", "k");

  migrate_store_files();

  EXPECT_EQ(names_in(old_folder), (std::vector<std::string>{"kesh_apps.json", "workspace.json"}));
  EXPECT_FALSE(fs::exists(folders.store()));
}

// A process whose command line reads like a Claude Code tool process.
process::Child start_tool_look_alike() {
  auto child = process::Child::spawn(
      {"sh", "-c", "while :; do sleep 0.2; done", "claude", "--output-format", "stream-json"});
  if (!child) throw std::runtime_error(child.error());
  return std::move(*child);
}

bool gone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Index of the first message at or after `from` that starts with `prefix`.
std::size_t find_message(const std::vector<std::string>& messages, std::string_view prefix,
                         std::size_t from = 0) {
  for (std::size_t i = from; i < messages.size(); ++i) {
    if (messages[i].starts_with(prefix)) return i;
  }
  return messages.size();
}

TEST(AppSetup, RunsItsStepsInOrderAndExitCleansUpThePool) {
  UserFolders folders;
  folders.set("OLVY_RELAY_PORT", "0");  // the relay it resumes listens on a free port
  // Before start: a stored browser pairing and a stray tool process listed
  // from an earlier run. The host's pool starts empty.
  fs::create_directories(folders.store());
  write_file(folders.store() / "browser_bridge.json", R"({"code":"123456"})");
  auto stray = start_tool_look_alike();
  write_file(claude_bridge::pid_list_path(), fmt::format("{}\n", stray.pid()));

  shell::HeadlessShell shell;
  shell.post([&shell] { shell.exit(0); });  // runs once the set-up posted by run_host is done
  ASSERT_EQ(run_host(shell, Launch{}), 0);

  std::vector<std::string> messages;
  for (const auto& line : folders.log_lines()) messages.push_back(log_message(line));
  const std::vector<std::string_view> in_order = {
      "Olvy OS v",                                                  // the start line
      "[olvy-os] Workspace created",                                // the workspace
      "[browser] A browser pairing is stored",                      // the pairing
      "[olvy-os] File watcher started for knowledge/ and skills/",  // after both folders
      "[olvy-os] reaped 1 orphaned Claude Code",                    // the sweep
      "[claude-bridge] All 0 sessions cleaned up",
      "App exiting — all sessions cleaned up",
  };
  std::size_t at = 0;
  for (auto prefix : in_order) {
    const std::size_t found = find_message(messages, prefix, at);
    ASSERT_LT(found, messages.size()) << "missing or out of order: " << prefix << "\nlog:\n"
                                      << read_file(folders.log_file());
    at = found + 1;
  }
  EXPECT_EQ(messages.front(), start_line());
  EXPECT_EQ(messages.back(), exit_line);

  EXPECT_TRUE(fs::is_directory(folders.root() / "workspace" / "knowledge"));
  EXPECT_TRUE(fs::is_directory(folders.root() / "workspace" / "skills"));
  EXPECT_TRUE(fs::exists(folders.store() / "workspace.json"));
  EXPECT_FALSE(fs::exists(claude_bridge::pid_list_path()));
  std::optional<int> stray_status;
  for (int i = 0; i < 1000 && !stray_status; ++i) {
    stray_status = stray.try_wait();
    if (!stray_status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(stray_status, 128 + SIGTERM);
}

TEST(AppSetup, ExitEndsEveryPooledProcessBeforeTheExitLine) {
  UserFolders folders;
  olvy_os::testing::TestHost host;
  auto& pool = host.app.state<claude_bridge::SessionPool>();
  std::vector<pid_t> pooled;
  std::vector<std::shared_ptr<claude_bridge::TurnChannel>> channels;
  for (const char* companion : {"companion-a", "companion-b"}) {
    process::Command command{.program = "sleep", .arguments = {"30"}, .pipe_output = true};
    auto child = process::Child::start(command);
    ASSERT_TRUE(child.has_value()) << child.error();
    pooled.push_back(child->pid());
    claude_bridge::Session session{.child = std::move(*child)};
    // Both readers run, as they do for every pooled tool process.
    session.reader_handle = claude_bridge::spawn_stdout_reader(
        host.runtime.io(), session.child.take_stdout(), [](auto, auto) {}, session.turn_rx,
        session.current_message_id);
    session.stderr_reader = claude_bridge::spawn_stderr_reader(
        host.runtime.io(), session.child.take_stderr(), session.child.pid());
    channels.push_back(session.turn_rx);
    pool.put(companion, std::move(session));
  }

  handle_run_event(host.app, shell::RunEvent::exit);

  for (pid_t pid : pooled) EXPECT_TRUE(gone(pid)) << "pooled process " << pid;
  EXPECT_TRUE(pool.keys().empty());
  std::vector<std::string> messages;
  for (const auto& line : folders.log_lines()) messages.push_back(log_message(line));
  ASSERT_GE(messages.size(), 4u);
  const std::vector<std::string> last(messages.end() - 4, messages.end());
  EXPECT_TRUE(last[0].starts_with("[claude-bridge] Cleaned up session: companion-")) << last[0];
  EXPECT_TRUE(last[1].starts_with("[claude-bridge] Cleaned up session: companion-")) << last[1];
  EXPECT_EQ(last[2], "[claude-bridge] All 2 sessions cleaned up");
  EXPECT_EQ(last[3], exit_line);
  // The readers ended with their processes: a waiting turn would hear so.
  for (const auto& channel : channels) {
    claude_bridge::TurnOutcome outcome;
    EXPECT_EQ(channel->receive_until(std::chrono::steady_clock::now() + std::chrono::seconds(10),
                                     outcome),
              claude_bridge::TurnChannel::Wait::closed);
  }
}

TEST(AppSetup, SetUpIsWhatLetsConsentCardsOpen) {
  UserFolders folders;
  olvy_os::testing::TestHost host;
  Host fresh(host.shell, host.runtime, olvy_os::testing::TestHost::shared_context(), host.machine);
  EXPECT_FALSE(fresh.state().set_up());
  ASSERT_TRUE(app_setup(fresh.app()).has_value());
  EXPECT_TRUE(fresh.state().set_up());
  // Another host's set-up is not this one's.
  Host other(host.shell, host.runtime, olvy_os::testing::TestHost::shared_context(), host.machine);
  EXPECT_FALSE(other.state().set_up());
}

TEST(AppSetup, MovesTheOldSettingsBeforeTheWorkspaceIsInitialised) {
  UserFolders folders;
  fs::create_directories(folders.root() / ".config");
  write_file(folders.root() / ".config" / "workspace.json",
             R"({"granted_folders":[],"version":"1.0.0"})");
  olvy_os::testing::TestHost host;
  ASSERT_TRUE(app_setup(host.app).has_value());
  EXPECT_EQ(read_file(folders.store() / "workspace.json"),
            R"({"granted_folders":[],"version":"1.0.0"})");
  EXPECT_FALSE(fs::exists(folders.root() / ".config" / "workspace.json"));
}

TEST(AppSetup, OnlyTheMainWindowsCloseAndTheExitEndTheWatchSession) {
  UserFolders folders;
  olvy_os::testing::TestHost host;
  struct Case {
    const char* label;
    shell::WindowEvent event;
    std::optional<std::string> reason;
  };
  const Case window_cases[] = {
      {"main", shell::WindowEvent::close_requested, "the Olvy OS window was closed"},
      {"main", shell::WindowEvent::destroyed, "the Olvy OS window was closed"},
      {"main", shell::WindowEvent::focused, std::nullopt},
      {"detached-chat", shell::WindowEvent::close_requested, std::nullopt},
      {"detached-chat", shell::WindowEvent::destroyed, std::nullopt},
      {"oauth-gmail-1700000000000", shell::WindowEvent::destroyed, std::nullopt},
      {"chat", shell::WindowEvent::destroyed, std::nullopt},
      {"main", shell::WindowEvent::page_lost, "the Olvy OS window's page stopped"},
      {"detached-chat", shell::WindowEvent::page_lost, "the Olvy OS window's page stopped"},
  };
  for (const auto& [label, event, reason] : window_cases) {
    local::watch::replace_session(local::watch::Session{});
    handle_window_event(host.app, label, event);
    EXPECT_EQ(local::watch::current_status().ended_reason, reason)
        << label << " " << static_cast<int>(event);
  }

  local::watch::replace_session(local::watch::Session{});
  handle_run_event(host.app, shell::RunEvent::exit_requested);
  EXPECT_FALSE(local::watch::current_status().ended_reason.has_value());
  handle_run_event(host.app, shell::RunEvent::exit);
  EXPECT_EQ(local::watch::current_status().ended_reason, "Olvy OS quit");
  EXPECT_EQ(log_message(folders.log_lines().back()), exit_line);
}

TEST(AppSetup, TheMainPagesLossWithdrawsItsConsentCards) {
  olvy_os::testing::TestHost host;
  auto& cards = local::jit::registry(host.app);
  auto asked = std::async(std::launch::async, [&] {
    return cards.ask([](const local::jit::GrantRequestEvent&) {}, local::jit::GrantKind::app,
                     "com.apple.Safari", "Safari", "click in Safari", std::chrono::seconds(60),
                     std::nullopt);
  });
  for (int i = 0; i < 500 && cards.waiting().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(cards.waiting().size(), 1u);
  handle_window_event(host.app, "detached-chat-olvy", shell::WindowEvent::page_lost);
  EXPECT_EQ(cards.waiting().size(), 1u) << "a chat window's page showed no card";
  handle_window_event(host.app, "main", shell::WindowEvent::page_lost);
  auto answer = asked.get();
  ASSERT_FALSE(answer.has_value());
  EXPECT_TRUE(
      answer.error().starts_with("The card asking the user to allow Olvy to control Safari "
                                 "went away with the Olvy OS page"))
      << answer.error();
}

TEST(AppSetup, ClosingADetachedWindowLeavesTheSessionAndClosingMainEndsIt) {
  olvy_os::testing::TestHost host;
  install_handlers(host.app);
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "main"}).has_value());
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "detached-1"}).has_value());
  local::watch::replace_session(local::watch::Session{});
  host.shell.headless_window("detached-1")->close();
  host.shell.run_pending();
  EXPECT_EQ(host.shell.window("detached-1"), nullptr);
  EXPECT_FALSE(local::watch::current_status().ended_reason.has_value());

  host.shell.headless_window("main")->close();
  host.shell.run_pending();
  EXPECT_EQ(local::watch::current_status().ended_reason, "the Olvy OS window was closed");
}

}  // namespace
}  // namespace olvy_os::main
