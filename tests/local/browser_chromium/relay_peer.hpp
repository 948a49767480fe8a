#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "runtime/asio.hpp"
#include "support/test_host.hpp"

// An extension played by the test: a blocking WebSocket client on the test's
// thread, with a read time-out so a fault shows as a failure, not a hang.
namespace olvy_os::local::browser_chromium::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

inline constexpr const char* extension_origin =
    "chrome-extension://kdjfieoaodnmfoeniahiddfnlgkdaaoa";

class Peer {
 public:
  // Connects to the relay; the handshake carries `origin` when given.
  explicit Peer(std::uint16_t port, std::optional<std::string> origin = extension_origin)
      : ws_(io_) {
    auto& socket = beast::get_lowest_layer(ws_);
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    timeval limit{10, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (origin) request.set(beast::http::field::origin, *origin);
    }));
    ws_.handshake("127.0.0.1", "/", handshake_error);
  }

  boost::system::error_code handshake_error;

  void send(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  void send_binary(const std::string& bytes) {
    ws_.binary(true);
    ws_.write(asio::buffer(bytes));
  }
  void hello(const std::string& code, std::optional<std::string> browser = std::nullopt) {
    nlohmann::json message{{"op", "hello"}, {"code", code}};
    if (browser) message["browser"] = *browser;
    send(message.dump());
  }

  // The next text from the relay; nothing once the connection is closed.
  std::optional<std::string> read() {
    beast::flat_buffer buffer;
    ws_.read(buffer, read_error);
    if (read_error) return std::nullopt;
    return beast::buffers_to_string(buffer.data());
  }
  nlohmann::json read_json() {
    auto text = read();
    EXPECT_TRUE(text) << read_error.message();
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }
  boost::system::error_code read_error;
  // The close frame the relay sent: its code (0 for none) and reason.
  int close_code() const { return ws_.reason().code; }
  std::string close_text() const {
    return std::string(ws_.reason().reason.data(), ws_.reason().reason.size());
  }

  // Drops the connection without a closing handshake.
  void drop() {
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }

 private:
  asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
};

// Runs an awaitable on the host's runtime and waits for its value.
template <typename T>
T run(olvy_os::testing::TestHost& host, asio::awaitable<T> task) {
  return asio::co_spawn(host.runtime.io(), std::move(task), asio::use_future).get();
}

// Whether anything accepts connections on the loopback port.
inline bool listening(std::uint16_t port) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), error);
  return !error;
}

}  // namespace olvy_os::local::browser_chromium::testing
