#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "context/cloud_url.hpp"
#include "log/console_mask.hpp"
#include "main/startup.hpp"
#include "shell/shell.gtk.hpp"
#include "shell/shell.headless.hpp"

namespace {

struct Flags {
  bool headless = false;
  bool automation = false;
  std::optional<std::filesystem::path> test_control;
};

// Other arguments are left alone: a later launch hands them to the running one.
std::optional<Flags> read_flags(const std::vector<std::string>& args) {
  Flags flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--headless") {
      flags.headless = true;
    } else if (args[i] == "--automation") {
      flags.automation = true;
    } else if (args[i] == "--test-control") {
      if (i + 1 == args.size()) {
        std::fprintf(stderr,
                     "usage: olvy-os [--headless] [--cloud-url URL] [--automation [--test-control "
                     "FIFO]]\n");
        return std::nullopt;
      }
      flags.test_control = args[++i];
    }
  }
  return flags;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only the host's signal thread takes them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Read before anything can replace the file: once an update is renamed onto
  // it, /proc/self/exe names the old program, which a restart must not run.
  std::error_code unresolved;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unresolved);

  olvy_os::main::Launch self{std::vector<std::string>(argv + 1, argv + argc),
                             std::filesystem::current_path().string()};
  auto flags = read_flags(self.args);
  if (!flags) return 2;
  auto cloud_url = olvy_os::context::run_cloud_url(self.args, std::getenv("OLVY_CLOUD_URL"));
  if (!cloud_url) {
    std::fprintf(stderr, "olvy-os: %s\n", cloud_url.error().c_str());
    return 2;
  }

  // Test runs write the web view's console to standard output, and a console
  // line can carry a session token in an address; every line is masked on
  // its way out, including the lines of the web processes that inherit it.
  std::unique_ptr<olvy_os::log::ConsoleMask> console_mask;
  if (flags->automation) console_mask = olvy_os::log::ConsoleMask::install(STDOUT_FILENO);

  // The one place that picks the shell backend.
  std::unique_ptr<olvy_os::shell::Shell> shell;
  olvy_os::shell::GtkShell* window_shell = nullptr;
  if (flags->headless) {
    shell = std::make_unique<olvy_os::shell::HeadlessShell>();
  } else {
    olvy_os::shell::GtkShellOptions options;
    options.automation = flags->automation;
    options.test_control = flags->test_control;
    options.cloud_url = *cloud_url;
    auto made = olvy_os::shell::GtkShell::create(std::move(options));
    if (!made) {
      std::fprintf(stderr, "olvy-os: %s\n", made.error().c_str());
      return 1;
    }
    window_shell = made->get();
    shell = std::move(*made);
  }

  // SIGINT and SIGTERM end the event loop like a quit from the menu.
  std::thread([shell = shell.get(), stop] {
    int received = 0;
    if (sigwait(&stop, &received) == 0) shell->exit(0);
  }).detach();

  int code = olvy_os::main::run_host(*shell, self, *cloud_url);
  if (window_shell != nullptr && window_shell->restart_requested()) {
    console_mask.reset();
    // The single-instance lock and every other descriptor close on exec.
    ::execv(unresolved ? "/proc/self/exe" : program.c_str(), argv);
    std::perror("olvy-os: restart failed");
    return 1;
  }
  return code;
}
