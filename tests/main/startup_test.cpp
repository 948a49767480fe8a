/*
 * Exercises start-up at three levels: run_host driven in-process by a headless shell,
 * SingleInstance::claim working in a temporary folder, and the built host run as real processes. A
 * claim gives an error, a non-null pointer for the launch that now owns the folder, or a null
 * pointer for a launch that was handed to the owner. Its lock and socket are named after the id
 * passed in, app.test.lock and app.test.sock, which lets some tests plant a lock holder or a
 * listener of their own. Tests that look at a handed-over launch guard it with a mutex and wait
 * for it, since it may arrive after the second claim has returned.
 */
#include "main/startup.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "log/log.hpp"
#include "paths/paths.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::main {
namespace {

using olvy_os::testing::TempDir;

TEST(Startup, ServesTheEmbeddedInterfaceToTheWindows) {
  olvy_os::testing::UserFolders folders;
  shell::HeadlessShell shell;
  std::optional<shell::AssetResponse> entry, missing_chunk;
  // Queued before run_host starts, so that the pages are asked for while the host is running. The
  // exit(0) at the end is what lets run_host return, with that same 0.
  shell.post([&shell, &entry, &missing_chunk] {
    entry = shell.page("/login");
    missing_chunk = shell.page("/assets/not-there.js");
    shell.exit(0);
  });
  EXPECT_EQ(run_host(shell, Launch{}), 0);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->mime, "text/html");
  EXPECT_NE(entry->body.find("<div id=\"root\">"), std::string::npos);
  bool has_policy = false;
  // The flag stays false both when the header is missing and when it lacks the script rule, so one
  // check covers both.
  for (const auto& [name, value] : entry->headers) {
    if (name == "Content-Security-Policy")
      has_policy = value.find("script-src 'self'") != std::string::npos;
  }
  EXPECT_TRUE(has_policy);
  // A missing script must get no response at all. Answering it with the HTML entry page, as /login
  // is answered, would hand markup to a script request.
  EXPECT_FALSE(missing_chunk.has_value());
}

TEST(Startup, RegistersTheFacilitiesInOrderOpensMainAndRunsSetUp) {
  olvy_os::testing::UserFolders folders;
  shell::HeadlessShell shell;
  shell.post([&shell] { shell.exit(0); });
  EXPECT_EQ(run_host(shell, Launch{}), 0);

  // Comparing whole vectors makes a missing, extra or swapped facility fail. The checks on the
  // first and last names pin the table itself, since a comparison with facility_order alone would
  // follow changes made to it.
  std::vector<shell::Facility> expected(std::begin(facility_order), std::end(facility_order));
  EXPECT_EQ(shell.facilities(), expected);
  EXPECT_EQ(facility_name(expected.front()), "logging");
  EXPECT_EQ(facility_name(expected.back()), "window-state");

  auto* main = shell.headless_window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->config().width, 1440);
  EXPECT_EQ(main->config().min_height, 680);
  EXPECT_TRUE(main->config().center);

  auto log = olvy_os::testing::read_file(folders.log_file());
  EXPECT_NE(log.find("][app][INFO] Olvy OS v2.0.12 starting (linux "), std::string::npos) << log;
}

TEST(Startup, SecondLaunchRestoresAndFocusesMain) {
  olvy_os::testing::TestHost host;
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "main"}).has_value());
  auto* main = host.shell.headless_window("main");
  // Minimized first, so that the launch has to restore the window as well as focus it.
  main->minimize();
  handle_second_launch(host.app, {"--ignored"}, "/tmp");
  EXPECT_FALSE(main->is_minimized());
  EXPECT_TRUE(main->focused);
}

TEST(Startup, SecondLaunchWithoutMainDoesNothing) {
  olvy_os::testing::TestHost host;
  // Only a window labelled "main" is brought forward. With just a detached window open, the call
  // must cope with finding no main and leave the other window unfocused.
  ASSERT_TRUE(host.shell.create_window(shell::WindowConfig{.label = "detached-1"}).has_value());
  handle_second_launch(host.app, {}, "/");
  EXPECT_FALSE(host.shell.headless_window("detached-1")->focused);
}

TEST(Startup, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  auto caller = std::this_thread::get_id();
  // The body measures the thread it runs on. It writes to plain variables of the caller, which
  // works only because run_on_large_stack is finished with the body when it returns.
  auto ran = run_on_large_stack([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = std::this_thread::get_id() != caller;
  });
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_TRUE(other_thread);
  // At least 8 * 1024 * 1024 = 8388608 bytes; a larger stack is fine.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(SingleInstance, HandsALaterLaunchToTheRunningInstance) {
  TempDir dir;
  // These three are declared before `first` so that they are destroyed after it, because its
  // callback holds references to them.
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<Launch> received;
  auto first = SingleInstance::claim(dir.path(), "app.test", Launch{}, [&](Launch launch) {
    std::lock_guard lock(mutex);
    received = std::move(launch);
    arrived.notify_all();
  });
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_NE(first->get(), nullptr);

  // The argument with a space shows that the boundaries between arguments survive the trip: "x y"
  // must arrive as one item, not two.
  auto second = SingleInstance::claim(dir.path(), "app.test", Launch{{"--open", "x y"}, "/work"},
                                      [](Launch) { FAIL() << "a second instance never listens"; });
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->get(), nullptr);
  // The predicate is tested before waiting, so a launch that has already arrived passes at once.
  // The five seconds turn a lost handover into a failure instead of a hang.
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      arrived.wait_for(lock, std::chrono::seconds(5), [&] { return received.has_value(); }));
  EXPECT_EQ(received->args, (std::vector<std::string>{"--open", "x y"}));
  EXPECT_EQ(received->cwd, "/work");
}

TEST(SingleInstance, TakesOverOnceTheRunningInstanceHasEnded) {
  TempDir dir;
  {
    // Leaving the inner block destroys `first`, which must free the folder. Otherwise the next
    // claim would find an owner and could not become one itself.
    auto first = SingleInstance::claim(dir.path(), "app.test", Launch{}, [](Launch) {});
    ASSERT_TRUE(first.has_value() && *first);
  }
  auto next = SingleInstance::claim(dir.path(), "app.test", Launch{}, [](Launch) {});
  ASSERT_TRUE(next.has_value()) << next.error();
  EXPECT_NE(next->get(), nullptr);
}

TEST(SingleInstance, RefusesToStartBesideAnInstanceThatDoesNotAnswer) {
  TempDir dir;
  // Hold the lock without listening, as a hung instance would.
  int fd = ::open((dir / "app.test.lock").c_str(), O_RDWR | O_CREAT, 0600);
  // An flock lock belongs to the open file description, so this one blocks a claim made through
  // another descriptor even within the same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  auto claimed = SingleInstance::claim(dir.path(), "app.test", Launch{}, [](Launch) {});
  ::close(fd);
  ASSERT_FALSE(claimed.has_value());
  EXPECT_TRUE(claimed.error().starts_with("Olvy OS is already running but did not respond"));
}

TEST(SingleInstance, RefusesAFolderThatIsNotPrivateToTheUser) {
  TempDir dir;
  std::filesystem::create_directories(dir / "private");
  std::filesystem::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);  // like the temporary folder
  // The mode is already the strict 0700, so once the folder has been given away only its owner can
  // be the ground for refusal.
  std::filesystem::create_directory(dir / "others");
  ::chmod((dir / "others").c_str(), 0700);
  // Giving a folder away needs privileges. Without them this row is left out and the others still
  // run.
  const bool can_give_away = ::chown((dir / "others").c_str(), 65534, 65534) == 0;
  // The target is a real folder, so the answer "is not a folder" shows that the link itself is
  // examined, not what it leads to.
  std::filesystem::create_directory_symlink(dir / "private", dir / "link");
  struct Row {
    std::string folder;
    std::string sentence;
  };
  std::vector<Row> rows{
      {"shared", "is not private to this user"},
      {"link", "is not a folder"},
  };
  if (can_give_away) rows.push_back({"others", "is not private to this user"});
  for (const auto& row : rows) {
    auto claimed = SingleInstance::claim(dir / row.folder, "app.test", Launch{}, [](Launch) {});
    ASSERT_FALSE(claimed.has_value()) << row.folder;
    EXPECT_NE(claimed.error().find(row.sentence), std::string::npos) << claimed.error();
    // The refusal must come before anything is created, so no lock file may be left in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir / row.folder / "app.test.lock")) << row.folder;
  }
}

TEST(SingleInstance, WithoutARuntimeFolderUsesAPrivateFolderOfItsOwn) {
  TempDir dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied into a string because the pointer from getenv may no longer hold the old value once the
  // environment is changed.
  const std::optional<std::string> saved_runtime =
      runtime ? std::optional<std::string>(runtime) : std::nullopt;
  const char* tmp = std::getenv("TMPDIR");
  const std::optional<std::string> saved_tmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  // Asked for while the changed environment is in force. Both variables are put back before the
  // first assertion, since a failing ASSERT returns from the test at once.
  const auto folder = paths::runtime_dir();
  // With the umask cleared, the 0700 checked below can come only from a mode the code sets
  // explicitly.
  const mode_t old_mask = ::umask(0);
  auto claimed = SingleInstance::claim(folder, "app.test", Launch{}, [](Launch) {});
  ::umask(old_mask);
  if (saved_runtime) ::setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
  if (saved_tmp)
    ::setenv("TMPDIR", saved_tmp->c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  EXPECT_EQ(folder.parent_path(), dir.path());
  ASSERT_TRUE(claimed.has_value()) << claimed.error();
  struct stat info {};
  // lstat does not follow links, so a link in the folder's place would not pass. The 07777 mask
  // also catches stray set-id and sticky bits.
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

// The child process takes on another user's id, which only root can do. The claim must notice who
// is listening before it sends the launch.
TEST(SingleInstance, SendsNothingToAListenerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user id";
  TempDir dir;
  // Another user's process holds the lock and listens where this launch looks.
  int lock = ::open((dir / "app.test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (dir / "app.test.sock").c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // The pipe carries two messages from the child: one byte once it is listening, then the number
  // of bytes it received as a 64-bit integer.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on every path, so it never runs the destructors of the test it
  // was forked from, such as the one of the temporary folder.
  if (child == 0) {
    // The peer's credentials are those in force when it starts listening.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    if (::listen(listener, 8) != 0) ::_exit(4);
    char ready = 'L';
    (void)!::write(report[1], &ready, 1);
    pollfd waiting{listener, POLLIN, 0};
    std::int64_t received = 0;
    // If nobody connects within ten seconds the count stays 0. A peer that connects and closes
    // without sending also gives 0, because read then returns 0 and ends the loop.
    if (::poll(&waiting, 1, 10'000) == 1) {
      int fd = ::accept(listener, nullptr, nullptr);
      char buffer[4096];
      for (;;) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 5'000) != 1) break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        received += n;
      }
    }
    (void)!::write(report[1], &received, sizeof received);
    ::_exit(0);
  }
  ::close(report[1]);
  // The parent has closed its own write end, so a child that died early makes this read return 0
  // and fail the test instead of blocking it.
  char ready = 0;
  ASSERT_EQ(::read(report[0], &ready, 1), 1);

  auto claimed = SingleInstance::claim(dir.path(), "app.test", Launch{{"--secret"}, "/home/me"},
                                       [](Launch) {});
  // Starts at -1 so that a failed read cannot pass for "nothing received".
  std::int64_t received = -1;
  // An EXPECT rather than an ASSERT, so that the child is still waited for and the descriptors are
  // closed when it fails.
  EXPECT_EQ(::read(report[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(report[0]);
  ::close(listener);
  ::close(lock);
  EXPECT_EQ(received, 0) << "the launch's arguments went to another user";
  ASSERT_FALSE(claimed.has_value());
  EXPECT_NE(claimed.error().find("another user"), std::string::npos) << claimed.error();
}

TEST(SingleInstance, ConnectionsThatSendNothingDoNotHoldUpALaterLaunch) {
  TempDir dir;
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<Launch> received;
  auto first = SingleInstance::claim(dir.path(), "app.test", Launch{}, [&](Launch launch) {
    std::lock_guard lock(mutex);
    received = std::move(launch);
    arrived.notify_all();
  });
  ASSERT_TRUE(first.has_value() && *first);
  // These connections stay open and silent until the second claim has returned. An owner that read
  // from one connection at a time without a limit would leave the real launch waiting behind them.
  std::vector<int> silent;
  for (int i = 0; i < 3; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (dir / "app.test.sock").c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    silent.push_back(fd);
  }
  auto second =
      SingleInstance::claim(dir.path(), "app.test", Launch{{"--again"}, "/work"}, [](Launch) {});
  for (int fd : silent) ::close(fd);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->get(), nullptr);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      arrived.wait_for(lock, std::chrono::seconds(5), [&] { return received.has_value(); }));
  EXPECT_EQ(received->args, (std::vector<std::string>{"--again"}));
}

TEST(HostProcess, ASecondLaunchExitsZeroAndLeavesTheFirstRunning) {
  TempDir dir;
  std::filesystem::create_directories(dir / "run");
  // Everything the host reads or writes goes below the temporary folder, so the test cannot meet a
  // copy the user is running.
  std::vector<std::string> env{
      "XDG_RUNTIME_DIR=" + (dir / "run").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
      "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
      "-OLVY_WORKSPACE_DIR"};
  const std::string host = olvy_os::testing::built_program("src/olvy-os");
  // The first host runs until its standard input closes... it has none, so
  // it runs until we stop it; start it through a child that we can signal.
  pid_t first = olvy_os::testing::start_tool(host, {"--headless"}, env);
  ASSERT_GT(first, 0);
  // Wait until it listens.
  for (int i = 0; i < 200 && !std::filesystem::exists(dir / "run" / "com.vezira.app.sock"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  auto second = olvy_os::testing::run_tool(host, {"--headless", "--again"}, "", env);
  EXPECT_EQ(second.exit_code, 0);
  // Signal 0 delivers nothing; it only asks whether the process exists.
  EXPECT_EQ(::kill(first, 0), 0) << "the first instance must still run";
  EXPECT_EQ(olvy_os::testing::stop_tool(first), 0);
  // Read after the first host has been stopped, so that its exit line is in the log too.
  auto log = olvy_os::testing::read_file(dir / "data" / "com.vezira.app" / "olvy-os.log");
  std::size_t app_lines = 0;
  // Each search starts one past the last match, so a marker is counted once. Had the second launch
  // logged a start of its own, the count would exceed two.
  for (std::size_t at = log.find("][app]["); at != std::string::npos;
       at = log.find("][app][", at + 1)) {
    ++app_lines;
  }
  EXPECT_EQ(app_lines, 2u) << log;  // one start and one exit line
}

}  // namespace
}  // namespace olvy_os::main
