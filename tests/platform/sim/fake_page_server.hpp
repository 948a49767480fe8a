/*
 * One background thread takes connections one at a time, reads a single HTTP request from each,
 * replies and closes. The body is stored under the mutex before the reply goes out, so a client
 * that has its answer will find its body in bodies(). The thread lives as long as the object.
 */
#pragma once

// A page server on 127.0.0.1 for the page-backed Safari's tests: it keeps
// every posted body and answers each with the next of its set answers (the
// last one repeats), or with what `respond` makes of the body.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_listener.hpp"

namespace olvy_os::testing {

class FakePageServer {
 public:
  using Respond = std::function<std::string(const std::string& body)>;

  explicit FakePageServer(std::vector<std::pair<int, std::string>> answers, Respond respond = {})
      : answers_(std::move(answers)), respond_(std::move(respond)) {
    // Started in the constructor's body, when all members are ready, because serve() uses the
    // listener, the mutex and the answers.
    thread_ = std::thread([this] { serve(); });
  }

  ~FakePageServer() {
    // The order matters: stopping the listener makes accept fail, which ends serve(). Joining
    // first would wait forever.
    listener_.stop();
    thread_.join();
  }

  std::string address() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }

  std::vector<std::string> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  void serve() {
    while (true) {
      int client = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string text;
    char buffer[4096];
    auto head_end = std::string::npos;
    // The head may arrive in pieces, and the last piece may already hold part of the body, so
    // everything is kept in one string.
    while ((head_end = text.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t length = 0;
    // The last header line ends exactly at head_end, so the search for a line end succeeds for
    // each line. Names are lowered because HTTP ignores their case; "content-length:" is 15
    // characters, and strtoul skips the space after it.
    for (std::size_t at = 0; at < head_end;) {
      auto end = text.find("\r\n", at);
      auto line = text.substr(at, end - at);
      for (auto& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (line.starts_with("content-length:"))
        length = std::strtoul(line.c_str() + 15, nullptr, 10);
      at = end + 2;
    }
    // The 4 is the blank line "\r\n\r\n". With head_end at 50 and a length of 12, reading goes on
    // until 66 bytes are there.
    while (text.size() < head_end + 4 + length) {
      ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    const auto body = text.substr(head_end + 4, length);
    std::pair<int, std::string> reply;
    {
      std::lock_guard lock(mutex_);
      bodies_.push_back(body);
      // With two answers, the third request finds next_ at 2 and takes index min(2, 1) = 1, the
      // last one again.
      if (!answers_.empty()) reply = answers_[std::min(next_, answers_.size() - 1)];
      ++next_;
    }
    // Called without the lock held, so it may itself call bodies().
    if (respond_) reply = {200, respond_(body)};
    std::string response =
        "HTTP/1.1 " + std::to_string(reply.first) +
        " X\r\nConnection: close\r\nContent-Length: " + std::to_string(reply.second.size()) +
        "\r\n\r\n" + reply.second;
    std::size_t sent = 0;
    while (sent < response.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // hung up into an error instead of a SIGPIPE that would end the test program.
      ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  LoopbackListener listener_{"the fake page server"};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> answers_;
  Respond respond_;
  std::size_t next_ = 0;
  std::vector<std::string> bodies_;
};

}  // namespace olvy_os::testing
