#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "local/browser_chromium/relay.hpp"
#include "local/browser_chromium/relay_peer.hpp"
#include "platform/clock.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

using olvy_os::testing::TestHost;
using olvy_os::testing::UserFolders;
using testing::Peer;
using testing::run;

// Connections that never send a byte, held open by the test.
class Silent {
 public:
  Silent(std::uint16_t port, std::size_t count) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (std::size_t i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      EXPECT_GE(fd, 0) << "socket " << i;
      if (fd < 0) return;
      fds_.push_back(fd);
      EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
          << "connect " << i;
    }
  }
  Silent(const Silent&) = delete;
  Silent& operator=(const Silent&) = delete;
  ~Silent() {
    for (int fd : fds_) ::close(fd);
  }

  std::size_t size() const { return fds_.size(); }
  // How many the relay has closed: nothing is ever sent to a silent one, so
  // readable means its end of file has come.
  std::size_t closed() const {
    std::size_t count = 0;
    for (int fd : fds_) {
      pollfd probe{fd, POLLIN | POLLRDHUP, 0};
      if (::poll(&probe, 1, 0) == 1 && probe.revents != 0) ++count;
    }
    return count;
  }

 private:
  std::vector<int> fds_;
};

std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// Lowers this process's descriptor limit while it lives.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t limit) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &before_), 0);
    rlimit lowered = before_;
    lowered.rlim_cur = limit;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }

 private:
  rlimit before_{};
};

// A host on a manual clock whose relay listens on a free port.
class RelayFlood : public ::testing::Test {
 protected:
  RelayFlood() : host(platform::default_scenario(), clock) { folders.set("OLVY_RELAY_PORT", "0"); }

  void SetUp() override {
    auto started = run(host, ensure_relay(host.app));
    ASSERT_TRUE(started) << started.error();
    code = *started;
    port = server().port;
  }

  RelayServer& server() { return relay_server(host.app); }
  std::size_t arrivals() { return server().arrivals->size(); }

  // Returns once the deadline has been checked twice on the clock as it now stands.
  bool checked() {
    const auto before = server().deadline_checks.load();
    return host.pump_until([&] { return server().deadline_checks >= before + 2; });
  }

  // Links the extension during whatever flood is going on.
  std::unique_ptr<Peer> pair() {
    auto extension = std::make_unique<Peer>(port);
    EXPECT_FALSE(extension->handshake_error) << extension->handshake_error.message();
    extension->hello(code);
    EXPECT_EQ(extension->read_json()["op"], "list");
    EXPECT_TRUE(host.pump_until([&] { return chromium_status(host.app).connected; }));
    return extension;
  }

  UserFolders folders;
  platform::ManualClock clock;
  TestHost host;
  std::string code;
  std::uint16_t port = 0;
};

TEST_F(RelayFlood, PastTheCapSilentConnectionsCloseAtOnceTheRestAtTheDeadlineAndPairingGoesOn) {
  constexpr std::size_t over = 36;
  Silent flood(port, arrivals_cap + over);
  ASSERT_TRUE(host.pump_until([&] { return server().accepted == flood.size(); }));
  ASSERT_TRUE(host.pump_until([&] { return flood.closed() == over; }));
  EXPECT_EQ(arrivals(), arrivals_cap);
  {
    Peer late(port);
    EXPECT_TRUE(late.handshake_error) << "one more than the cap is closed at once";
  }

  clock.advance(hello_deadline - std::chrono::seconds(1));
  ASSERT_TRUE(checked());
  EXPECT_EQ(flood.closed(), over);
  EXPECT_EQ(arrivals(), arrivals_cap);

  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(host.pump_until([&] { return flood.closed() == flood.size(); }));
  ASSERT_TRUE(host.pump_until([&] { return arrivals() == 0; }));

  // The flood goes on in all places but one, and the extension pairs in that one.
  Silent more(port, arrivals_cap - 1);
  ASSERT_TRUE(host.pump_until([&] { return arrivals() == more.size(); }));
  const auto extension = pair();
  EXPECT_EQ(arrivals(), more.size());

  // Past its hello, a linked extension is no longer on the clock.
  clock.advance(hello_deadline);
  ASSERT_TRUE(host.pump_until([&] { return more.closed() == more.size(); }));
  ASSERT_TRUE(checked());
  EXPECT_TRUE(chromium_status(host.app).connected);
}

TEST_F(RelayFlood, UnderALowDescriptorLimitTheRelayLeavesTheLastDescriptorsToTheHost) {
  constexpr std::size_t flood_size = 100;
  constexpr std::size_t room = spare_descriptors + 16;
  const DescriptorLimit limit(open_descriptors() + flood_size + room);
  Silent flood(port, flood_size);

  // Those that fit below the spare descriptors wait; the rest close at once,
  // and the host never runs out.
  ASSERT_TRUE(host.pump_until([&] { return server().accepted == flood.size(); }));
  const std::size_t waiting = arrivals();
  EXPECT_GT(waiting, 0u);
  EXPECT_LT(waiting, room);
  ASSERT_TRUE(host.pump_until([&] { return flood.closed() == flood.size() - waiting; }));
  EXPECT_EQ(server().accept_failures, 0u);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0) << "the host has descriptors left";
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);

  clock.advance(hello_deadline);
  ASSERT_TRUE(host.pump_until([&] { return flood.closed() == flood.size(); }));
  ASSERT_TRUE(host.pump_until([&] { return arrivals() == 0; }));
  const auto extension = pair();
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
