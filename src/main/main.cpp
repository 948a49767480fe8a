#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <thread>

#include "main/startup.hpp"
#include "shell/shell.headless.hpp"

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only the host's signal thread takes them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // The one place that picks the shell backend.
  auto shell = std::make_unique<olvy_os::shell::HeadlessShell>();

  // SIGINT and SIGTERM end the event loop like a quit from the menu.
  std::thread([&shell, stop] {
    int received = 0;
    if (sigwait(&stop, &received) == 0) shell->exit(0);
  }).detach();

  olvy_os::main::Launch self{std::vector<std::string>(argv + 1, argv + argc),
                             std::filesystem::current_path().string()};
  return olvy_os::main::run_host(*shell, self);
}
