// The stand-in tool itself: what later tests of the bridge rely on it to do.
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "claude_bridge/stand_in.hpp"
#include "support/loopback_listener.hpp"

namespace olvy_os::claude_bridge {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::StandInFolders;

process::Command tool_command(std::vector<std::string> arguments = {}) {
  process::Command command;
  command.program = (testing::stand_ins() / "claude").string();
  command.arguments = std::move(arguments);
  command.pipe_output = true;
  return command;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

json delta(const std::string& text) {
  return {{"type", "stream_event"},
          {"event",
           {{"type", "content_block_delta"},
            {"index", 0},
            {"delta", {{"type", "text_delta"}, {"text", text}}}}}};
}

TEST(StandInTool, PlaysEachTurnOfItsScriptInOrder) {
  StandInFolders folders;
  folders.set_script(
      {{"turns",
        {{{"steps", {{{"text", "Hel"}}, {{"tool", "Read"}}, {{"tool", nullptr}}, {{"text", "lo"}}}},
          {"result", "Hello"},
          {"cache_read_input_tokens", 12}},
         {{"steps", {{{"stderr", "warming up"}}, {{"raw_hex", "ff fe"}}}},
          {"result", "bad"},
          {"is_error", true}},
         {{"answer", false}}}}});
  const auto ran = testing::run_to_end(tool_command(), "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "warming up\n");
  const auto lines = lines_of(ran.out);
  ASSERT_EQ(lines.size(), 9u) << ran.out;
  EXPECT_EQ(json::parse(lines[0]), delta("Hel"));
  const json tool = json::parse(lines[1]);
  EXPECT_EQ(tool["event"]["type"], "content_block_start");
  EXPECT_EQ(tool["event"]["content_block"]["type"], "tool_use");
  EXPECT_EQ(tool["event"]["content_block"]["name"], "Read");
  EXPECT_FALSE(json::parse(lines[2])["event"]["content_block"].contains("name"));
  json after_tools = json::parse(lines[3]);
  after_tools["event"]["index"] = 0;
  EXPECT_EQ(after_tools, delta("lo"));
  const json first = json::parse(lines[4]);
  EXPECT_EQ(first["type"], "result");
  EXPECT_EQ(first["result"], "Hello");
  EXPECT_EQ(first["is_error"], false);
  EXPECT_EQ(first["usage"]["cache_read_input_tokens"], 12);
  EXPECT_EQ(lines[5], "\xff\xfe");
  const json second = json::parse(lines[6]);
  EXPECT_EQ(second["is_error"], true);
  EXPECT_FALSE(second.contains("usage"));
  // The third turn is never answered; the fourth line gets the built-in turn.
  EXPECT_EQ(json::parse(lines[7]), delta("ok"));
  EXPECT_EQ(json::parse(lines[8])["result"], "ok");

  const auto inputs = folders.journal("input");
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0]["line"], "one");
  EXPECT_EQ(inputs[3]["line"], "four");
}

TEST(StandInTool, ExitsMidTurnWithTheScriptedStatus) {
  StandInFolders folders;
  folders.set_script(
      {{"turns", {{{"steps", {{{"text", "par"}}, {{"exit", 3}}}}, {"result", "x"}}}}});
  const auto ran = testing::run_to_end(tool_command(), "go\n");
  EXPECT_EQ(ran.status, 3);
  EXPECT_EQ(lines_of(ran.out).size(), 1u);
}

TEST(StandInTool, AnswersVersionAndLoginStatusAsScripted) {
  StandInFolders folders;
  folders.set_script({{"version", {{"output", "9.9.9\n"}, {"status", 0}}},
                      {"auth_status", {{"output", "{\"loggedIn\": false}"}, {"status", 1}}}});
  const auto version = testing::run_to_end(tool_command({"--version"}));
  EXPECT_EQ(version.out, "9.9.9\n");
  EXPECT_EQ(version.status, 0);
  const auto auth = testing::run_to_end(tool_command({"auth", "status"}));
  EXPECT_EQ(json::parse(auth.out)["loggedIn"], false);
  EXPECT_EQ(auth.status, 1);
}

// One connection on a local port: answers 200 and hands back what was asked.
class OneRequestServer {
 public:
  OneRequestServer() {
    thread_ = std::thread([this] {
      const int client = ::accept(listener_.fd(), nullptr, nullptr);
      if (client < 0) return;
      char buffer[8192];
      while (request_.find("\r\n\r\n") == std::string::npos ||
             request_.find("}") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request_.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}";
      ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(client);
    });
  }
  ~OneRequestServer() {
    listener_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return listener_.port(); }
  // Only after the tool has ended.
  const std::string& request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  olvy_os::testing::LoopbackListener listener_{"the request server", 1};
  std::string request_;
  std::thread thread_;
};

TEST(StandInTool, CallsItsMcpServerWithTheConfiguredBearer) {
  StandInFolders folders;
  OneRequestServer server;
  const fs::path config = folders.folders.base() / "mcp.json";
  olvy_os::testing::write_file(
      config, json{{"mcpServers",
                    {{"olvy-tools",
                      {{"type", "http"},
                       {"url", "http://127.0.0.1:" + std::to_string(server.port()) +
                                   "/api/mcp/message?helper_id=h1"},
                       {"headers", {{"Authorization", "Bearer tok-1"}}}}}}}}
                  .dump());
  folders.set_script({{"turns", {{{"steps", {{{"mcp", "tools/list"}}}}, {"result", "done"}}}}});
  const auto ran = testing::run_to_end(tool_command({"--mcp-config", config.string()}), "go\n");
  EXPECT_EQ(ran.status, 0);
  const std::string& request = server.request();
  EXPECT_TRUE(request.starts_with("POST /api/mcp/message?helper_id=h1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nAuthorization: Bearer tok-1\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find(R"("method":"tools/list")"), std::string::npos) << request;
  const auto calls = folders.journal("mcp");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["status"], 200);
  EXPECT_EQ(calls[0]["body"], "{\"ok\":true}");
}

}  // namespace
}  // namespace olvy_os::claude_bridge
