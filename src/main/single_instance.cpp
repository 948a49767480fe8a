/*
 * Keeps one running instance per folder and name, and passes later launches to it. An exclusive
 * file lock decides who is first; the Unix socket beside it only carries messages. The first
 * process listens on its own thread. A later one connects, sends its arguments and working folder
 * as JSON, shuts its writing side to mark the end, and waits for "ok". The listener parses a
 * message only once it sees that end, answers, and then calls the launch callback. Shutdown runs
 * through a pipe that wakes the listener, and the lock is released last.
 */
#include "main/single_instance.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "log/log.hpp"

namespace olvy_os::main {
namespace {

// Used twice in a hand-off, once for retrying the connection and once for waiting on the reply, so
// a launcher can wait about six seconds in all.
constexpr auto hand_off_patience = std::chrono::seconds(3);
// Bounds what either side collects from the other: exactly 65536 bytes still pass, one more ends
// the exchange.
constexpr std::size_t max_message = 64 * 1024;
// Shorter than the launcher's wait for a reply, so a launcher dropped for being slow sees its
// connection close before its own limit runs out.
constexpr auto read_patience = std::chrono::seconds(2);
constexpr std::size_t max_pending = 16;

// The path must fit with its closing zero byte. On Linux sun_path holds 108 bytes, so a path of
// 107 bytes is accepted and one of 108 is refused rather than cut short, which would name a
// different socket.
std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) {
    return std::unexpected(
        fmt::format("The instance socket path is too long ({} bytes).", text.size()));
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Launches pass only between processes of one user: the listener checks who
// connected, and the launcher checks who listens before it sends anything.
bool peer_is_same_user(int fd) {
  // The kernel fills these in, so the peer cannot state a false user. If they cannot be read, the
  // peer counts as another user.
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// The lock and the socket must sit in a folder that no other user can write
// to, or another user could hold the lock or listen in our place.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // An error here is not looked at, because the mkdir below fails too when the parent is missing
  // and reports it.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  // A folder that already exists is accepted at this point; the checks below decide whether it may
  // be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(fmt::format("Could not create the instance folder {}: {}.",
                                       folder.string(), std::strerror(errno)));
  }
  struct stat info {};
  // lstat does not follow a link, so a symbolic link in the folder's place is refused even if it
  // leads to a folder.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::unexpected(fmt::format("The instance folder {} is not a folder.", folder.string()));
  }
  // Only write access by others matters: mode 0755 passes, 0775 is refused for its group write
  // bit.
  if (info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(fmt::format(
        "The instance folder {} is not private to this user; remove it and start again.",
        folder.string()));
  }
  return {};
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a peer that has gone away into an error return; without it SIGPIPE could
    // end the process. A send may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the peer shuts its side, within the time limit.
std::optional<std::string> read_all(int fd, std::chrono::milliseconds limit) {
  std::string data;
  auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    // The time left is worked out afresh each round, so the limit covers the whole message and
    // neither interruptions nor a slow trickle of bytes extend it.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // A peer that closes without sending gives an empty string, which is distinct from the null
    // result of a timeout, an error or too much data.
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > max_message) return std::nullopt;
  }
}

std::expected<void, std::string> hand_off(const std::filesystem::path& socket_path,
                                          const Launch& self) {
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(address.error());
  const nlohmann::json message{{"args", self.args}, {"cwd", self.cwd}};
  auto deadline = std::chrono::steady_clock::now() + hand_off_patience;
  // The running instance may hold the lock a moment before it listens.
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return std::unexpected(std::string("Could not open a socket to the running instance."));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
      if (!peer_is_same_user(fd)) {
        ::close(fd);
        return std::unexpected(std::string("The instance socket is held by another user."));
      }
      // The shutdown that follows is the only end-of-message mark; without it the listener would
      // keep waiting for more and drop the connection at its time limit.
      bool sent = write_all(fd, message.dump());
      ::shutdown(fd, SHUT_WR);
      auto reply =
          sent ? read_all(fd,
                          std::chrono::duration_cast<std::chrono::milliseconds>(hand_off_patience))
               : std::nullopt;
      ::close(fd);
      // Anything but "ok" is a failure, including "bad" and a connection closed without an answer.
      if (reply && *reply == "ok") return {};
      return std::unexpected(std::string("The running instance did not take the launch."));
    }
    ::close(fd);
    // Checked after a failed attempt, so at least one connection is always tried. With 50 ms
    // between attempts, three seconds allow roughly sixty.
    if (std::chrono::steady_clock::now() > deadline) {
      return std::unexpected(std::string("The running instance does not answer."));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

// Has three outcomes: an object when this process is the first, a null pointer when the launch was
// handed to the running instance, and an error otherwise. The caller must tell null from an error,
// since null means this process has nothing more to do.
std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::claim(
    const std::filesystem::path& folder, std::string_view name, const Launch& self,
    std::function<void(Launch)> on_launch) {
  if (auto made = make_private_folder(folder); !made) return std::unexpected(made.error());
  const auto lock_path = folder / fmt::format("{}.lock", name);
  const auto socket_path = folder / fmt::format("{}.sock", name);

  // The lock belongs to the open descriptor and goes when the process ends, even after a crash, so
  // the file itself can stay behind. Close-on-exec keeps a started program from inheriting the
  // descriptor and holding the lock after this process has gone.
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) {
    return std::unexpected(
        fmt::format("Could not open the instance lock: {}.", std::strerror(errno)));
  }
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    if (auto handed = hand_off(socket_path, self); !handed) {
      return std::unexpected(fmt::format(
          "Olvy OS is already running but did not respond ({}); close it and start again.",
          handed.error()));
    }
    return nullptr;
  }

  auto address = socket_address(socket_path);
  if (!address) {
    ::close(lock_fd);
    return std::unexpected(address.error());
  }
  // We hold the lock, so a socket file left here is stale.
  ::unlink(socket_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind creates the socket file under the current umask, so this denies group and others access
  // from the start. The umask is shared by the whole process, which is why it is put back straight
  // after.
  mode_t old_mask = ::umask(0077);
  bool bound =
      listen_fd >= 0 &&
      ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
      ::listen(listen_fd, 8) == 0;
  ::umask(old_mask);
  if (!bound) {
    // Saved first, as the close calls below may overwrite errno.
    int err = errno;
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return std::unexpected(
        fmt::format("Could not listen for later launches: {}.", std::strerror(err)));
  }
  // From here the object owns both descriptors and its destructor closes them.
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(lock_fd, listen_fd, socket_path, std::move(on_launch)));
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path,
                               std::function<void(Launch)> on_launch)
    : lock_fd_(lock_fd),
      listen_fd_(listen_fd),
      socket_path_(std::move(socket_path)),
      on_launch_(std::move(on_launch)) {
  // The pipe must be set up before the thread starts, because serve polls its read end from the
  // first round.
  if (::pipe2(wake_fds_, O_CLOEXEC) != 0) wake_fds_[0] = wake_fds_[1] = -1;
  listener_ = std::thread([this] { serve(); });
}

// The order matters. The listener is woken and joined before its descriptors are closed, and the
// socket file is removed while the lock is still held; released earlier, the lock could go to a
// new instance whose fresh socket would then be deleted. The launch callback must not destroy this
// object, as it runs on the thread that is joined here.
SingleInstance::~SingleInstance() {
  if (wake_fds_[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] auto n = ::write(wake_fds_[1], &byte, 1);
  }
  if (listener_.joinable()) listener_.join();
  ::close(listen_fd_);
  for (int fd : wake_fds_) {
    if (fd >= 0) ::close(fd);
  }
  ::unlink(socket_path_.c_str());
  ::close(lock_fd_);
}

void SingleInstance::serve() {
  // Each connection is read as its bytes arrive, so one that sends nothing
  // holds up no other launch; it is dropped at its time limit.
  struct Pending {
    int fd;
    std::string data;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<Pending> pending;
  // Runs once the peer has shut its writing side. Parsing is told not to throw, so broken JSON
  // gives a value that is no object and is answered "bad", as is a missing "args" list. Entries
  // that are not strings are skipped: ["a", 3, "b"] yields a and b. A missing "cwd" is accepted.
  const auto finish = [this](Pending& connection) {
    Launch launch;
    bool ok = false;
    auto parsed = nlohmann::json::parse(connection.data, nullptr, false);
    if (parsed.is_object() && parsed.value("args", nlohmann::json()).is_array()) {
      for (const auto& arg : parsed["args"]) {
        if (arg.is_string()) launch.args.push_back(arg.get<std::string>());
      }
      if (parsed.value("cwd", nlohmann::json()).is_string())
        launch.cwd = parsed["cwd"].get<std::string>();
      ok = true;
    }
    write_all(connection.fd, ok ? "ok" : "bad");
    // The answer goes out first, so the launcher does not wait for the callback. The callback runs
    // on the listener thread, and no other connection is served until it returns.
    if (ok) on_launch_(std::move(launch));
  };
  for (;;) {
    // Rebuilt each round: slot 0 is the listening socket, slot 1 the wake pipe, and slot 2 + i
    // belongs to pending[i].
    std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    int timeout = -1;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& connection : pending) {
      fds.push_back({connection.fd, POLLIN, 0});
      // Rounded up, since 0.4 ms rounded down to 0 would make poll return at once and spin until
      // the deadline.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now).count();
      // A deadline already past must become 0: a negative timeout makes poll wait without limit,
      // and below it also stands for "none chosen yet". With 1500 and 400 ms left, 400 is used.
      left = std::max<std::int64_t>(left, 0);
      if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
    }
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) break;

    const auto after = std::chrono::steady_clock::now();
    // Walks backwards so that erasing entry i moves only entries already handled, and the lower
    // ones still match their poll slots.
    for (std::size_t i = pending.size(); i-- > 0;) {
      auto& connection = pending[i];
      bool done = after >= connection.deadline;
      // Any event counts, not just readable data, so that recv also reports hang-ups and errors.
      // One read per round gives each connection its turn.
      if (fds[2 + i].revents != 0) {
        char buffer[4096];
        ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
          connection.data.append(buffer, static_cast<std::size_t>(n));
          done = done || connection.data.size() > max_message;
        } else if (n == 0) {
          finish(connection);
          done = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          done = true;
        }
      }
      if (done) {
        ::close(connection.fd);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }

    // New connections are taken after the loop above, because they have no slot in this round's
    // poll set.
    if (fds[0].revents & POLLIN) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      if (!peer_is_same_user(fd)) {
        ::close(fd);
        continue;
      }
      // Room for a real launch beside idle connections: the oldest goes.
      if (pending.size() >= max_pending) {
        ::close(pending.front().fd);
        pending.erase(pending.begin());
      }
      // Added at the back, which keeps the list in order of arrival and the oldest at the front.
      // The deadline is fixed here and later bytes do not extend it.
      pending.push_back({fd, {}, after + read_patience});
    }
  }
  // Launches still unfinished at shutdown get no answer, which their launchers report as a
  // failure.
  for (auto& connection : pending) ::close(connection.fd);
}

}  // namespace olvy_os::main
