#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace olvy_os::main {

// One launch of the program, as handed to the running instance.
struct Launch {
  std::vector<std::string> args;
  std::string cwd;
};

// Keeps the program to one running instance per user. The first launch holds
// a lock file and listens on a Unix socket beside it; a later launch finds the
// lock taken, hands its arguments over the socket and is told to exit.
class SingleInstance {
 public:
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Becomes the running instance (a guard is returned; `on_launch` is then
  // called on a listener thread for each later launch), or hands `self` to
  // the running instance (null is returned: this process should exit 0).
  // Fails when another instance holds the lock but takes no hand-off, so two
  // instances never run at once.
  static std::expected<std::unique_ptr<SingleInstance>, std::string> claim(
      const std::filesystem::path& folder, std::string_view name, const Launch& self,
      std::function<void(Launch)> on_launch);

 private:
  SingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path,
                 std::function<void(Launch)> on_launch);
  void serve();

  int lock_fd_;
  int listen_fd_;
  int wake_fds_[2] = {-1, -1};
  std::filesystem::path socket_path_;
  std::function<void(Launch)> on_launch_;
  std::thread listener_;
};

}  // namespace olvy_os::main
