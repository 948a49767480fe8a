/*
 * Serves one connection at a time on a background thread: it reads a request up to the blank line,
 * records it, sends one reply and closes. Tests register answers and read the record from their
 * own thread, so a mutex guards both. A path must be registered before the client asks for it, or
 * the reply is 404.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the updater's tests: fixed answers by
// path, and a record of every request's path and headers.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.hpp"

namespace olvy_os::updater::testing {

class LoopbackServer {
 public:
  struct Request {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  LoopbackServer() {
    // The thread starts in the body, when the mutex and maps declared after it already exist.
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    // The flag is set before the wake-up, so the loop ends whether the thread was in accept or
    // busy with a client. The join comes before the members it uses are destroyed.
    stopping_ = true;
    listener_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + path;
  }

  void answer(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    answers_[path] = {status, std::move(body)};
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string text;
    char buffer[4096];
    // A request may arrive in several pieces, so reading goes on until the blank line has been
    // seen; a client that closes earlier is not recorded.
    while (text.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    Request request;
    auto line_end = text.find("\r\n");
    auto first = text.substr(0, line_end);
    // In "GET /a HTTP/1.1" the path starts at 4 and the next space is at 6, which leaves "/a".
    auto path_start = first.find(' ') + 1;
    request.path = first.substr(path_start, first.find(' ', path_start) - path_start);
    std::size_t at = line_end + 2;
    while (true) {
      auto end = text.find("\r\n", at);
      // A line end right at the start position is the blank line that closes the headers.
      if (end == at || end == std::string::npos) break;
      auto line = text.substr(at, end - at);
      auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers[name] = value;
      at = end + 2;
    }
    std::pair<int, std::string> reply{404, "not found"};
    {
      std::lock_guard lock(mutex_);
      // Recorded before the reply is sent, so a client that has its answer can already find its
      // request.
      requests_.push_back(request);
      if (auto it = answers_.find(request.path); it != answers_.end()) reply = it->second;
    }
    std::string response =
        "HTTP/1.1 " + std::to_string(reply.first) +
        " X\r\nConnection: close\r\nContent-Length: " + std::to_string(reply.second.size()) +
        "\r\n\r\n" + reply.second;
    std::size_t sent = 0;
    while (sent < response.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
      // connection into an error return instead of a SIGPIPE that would end the test program.
      ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  olvy_os::testing::LoopbackListener listener_{"the loopback server"};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::vector<Request> requests_;
};

}  // namespace olvy_os::updater::testing
