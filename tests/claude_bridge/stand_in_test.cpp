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

// A final newline does not add an empty line, and a last line without a newline still counts.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One output line in short: "start text 0", "delta Hel 0", "stop 0",
// "start tool Read 1", "result Hello error=false cache=12", or the raw line.
std::string described(const std::string& line) {
  // The false turns off exceptions: a line that is not JSON parses to a discarded value, which is
  // no object, and is returned as it came. Raw bytes from a script reach the comparison this way.
  const json parsed = json::parse(line, nullptr, false);
  if (!parsed.is_object()) return line;
  if (parsed["type"] == "result") {
    return "result " + parsed["result"].get<std::string>() + " error=" + parsed["is_error"].dump() +
           " cache=" + parsed["usage"]["cache_read_input_tokens"].dump();
  }
  const json& event = parsed["event"];
  // Dumped from JSON, the index appears as its plain digits and can be appended to each
  // description.
  const std::string index = event["index"].dump();
  if (event["type"] == "content_block_delta") {
    return "delta " + event["delta"]["text"].get<std::string>() + " " + index;
  }
  if (event["type"] == "content_block_stop") return "stop " + index;
  const json& block = event["content_block"];
  if (block["type"] == "tool_use") {
    // A tool block may lack its name, and reading a missing key of a const object with [] is
    // undefined, so value() supplies a fallback.
    return "start tool " + block.value("name", "(none)") + " " + index;
  }
  return "start " + block["type"].get<std::string>() + " " + index;
}

TEST(StandInTool, PlaysEachTurnOfItsScriptInOrder) {
  StandInFolders folders;
  // Three turns are scripted and four lines are sent. In the first turn the tool steps split the
  // text into two blocks, so the indexes run from 0 to 3; the built-in turn starts at 0 again. The
  // second turn has no text or tool step and so opens no block, and its missing cache count is
  // reported as 0.
  folders.set_script(
      {{"turns",
        {{{"steps", {{{"text", "Hel"}}, {{"tool", "Read"}}, {{"tool", nullptr}}, {{"text", "lo"}}}},
          {"result", "Hello"},
          {"cache_read_input_tokens", 12}},
         {{"steps", {{{"stderr", "warming up"}}, {{"raw_hex", "ff fe"}}}},
          {"result", "bad"},
          {"is_error", true}},
         {{"answer", false}}}}});
  // run_to_end closes the input after the fourth line, and the tool then leaves with status 0. The
  // two outputs are read apart, which is how the stderr step is shown not to mix with the answer
  // lines.
  const auto ran = testing::run_to_end(tool_command(), "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "warming up\n");
  std::vector<std::string> lines;
  for (const auto& line : lines_of(ran.out)) lines.push_back(described(line));
  // As the real tool: text runs are blocks opened and closed around their
  // deltas, every block has its own index, and every result has its usage.
  // The third turn is never answered; the fourth line gets the built-in turn.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "start text 0",
                       "delta Hel 0",
                       "stop 0",
                       "start tool Read 1",
                       "stop 1",
                       "start tool (none) 2",
                       "stop 2",
                       "start text 3",
                       "delta lo 3",
                       "stop 3",
                       "result Hello error=false cache=12",
                       "\xff\xfe",
                       "result bad error=true cache=0",
                       "start text 0",
                       "delta ok 0",
                       "stop 0",
                       "result ok error=false cache=0",
                   }));

  // The journal records what was read, not what was answered, so the unanswered third line counts
  // among the four.
  const auto inputs = folders.journal("input");
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0]["line"], "one");
  EXPECT_EQ(inputs[3]["line"], "four");
}

TEST(StandInTool, ExitsMidTurnWithTheScriptedStatus) {
  StandInFolders folders;
  // The exit step comes before the scripted result, so "x" is never printed and the status is the
  // step's 3, not the 0 of a normal end.
  folders.set_script(
      {{"turns", {{{"steps", {{{"text", "par"}}, {{"exit", 3}}}}, {"result", "x"}}}}});
  const auto ran = testing::run_to_end(tool_command(), "go\n");
  EXPECT_EQ(ran.status, 3);
  // The text block's start and its one delta: no end of block, no result.
  EXPECT_EQ(lines_of(ran.out).size(), 2u);
}

TEST(StandInTool, AnswersVersionAndLoginStatusAsScripted) {
  StandInFolders folders;
  // Output and status are scripted separately, so a query can print valid JSON and still fail, as
  // the login status does here with 1.
  folders.set_script({{"version", {{"output", "9.9.9\n"}, {"status", 0}}},
                      {"auth_status", {{"output", "{\"loggedIn\": false}"}, {"status", 1}}}});
  const auto version = testing::run_to_end(tool_command({"--version"}));
  EXPECT_EQ(version.out, "9.9.9\n");
  EXPECT_EQ(version.status, 0);
  // These queries get no input: run_to_end closes stdin straight away, and the tool must answer
  // from its arguments alone.
  const auto auth = testing::run_to_end(tool_command({"auth", "status"}));
  EXPECT_EQ(json::parse(auth.out)["loggedIn"], false);
  EXPECT_EQ(auth.status, 1);
}

// One connection on a local port: answers 200 and hands back what was asked.
class OneRequestServer {
 public:
  // The thread uses listener_ and request_, which are declared before thread_ and therefore
  // already built when the constructor body starts it. It serves a single connection and then
  // ends.
  OneRequestServer() {
    thread_ = std::thread([this] {
      const int client = ::accept(listener_.fd(), nullptr, nullptr);
      if (client < 0) return;
      char buffer[8192];
      // A request may arrive in several pieces, with the body after the headers. Reading goes on
      // until the blank line and a closing brace have both been seen, the brace being the sign
      // that the JSON body has come; a closed or failed connection ends the loop too.
      while (request_.find("\r\n\r\n") == std::string::npos ||
             request_.find("}") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request_.append(buffer, static_cast<std::size_t>(n));
      }
      // Content-Length must match the body: {"ok":true} is 11 bytes. A larger number would leave
      // the client waiting for more.
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}";
      ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(client);
    });
  }
  // The listener is stopped before the join, because a thread that never got a connection would
  // still be waiting in accept. After request() has joined the thread, joinable() is false and the
  // join is skipped.
  ~OneRequestServer() {
    listener_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return listener_.port(); }
  // Only after the tool has ended.
  const std::string& request() {
    // Joining first means the thread has finished writing request_ before it is read here. It
    // blocks until a connection has been served, so a tool that never called would hold the test
    // up; a second call skips the join.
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
  // The server entry gives a URL with a query string and a header of its own; both must turn up
  // unchanged in the request checked below.
  olvy_os::testing::write_file(
      config, json{{"mcpServers",
                    {{"olvy-tools",
                      {{"type", "http"},
                       {"url", "http://127.0.0.1:" + std::to_string(server.port()) +
                                   "/api/mcp/message?helper_id=h1"},
                       {"headers", {{"Authorization", "Bearer tok-1"}}}}}}}}
                  .dump());
  // The turn's one step makes the tool call its server, so the request is sent while the turn is
  // being played, before the result.
  folders.set_script({{"turns", {{{"steps", {{{"mcp", "tools/list"}}}}, {"result", "done"}}}}});
  const auto ran = testing::run_to_end(tool_command({"--mcp-config", config.string()}), "go\n");
  EXPECT_EQ(ran.status, 0);
  // The tool has been reaped by now, so the join inside request() has just the end of the server
  // thread to wait for.
  const std::string& request = server.request();
  EXPECT_TRUE(request.starts_with("POST /api/mcp/message?helper_id=h1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nAuthorization: Bearer tok-1\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find(R"("method":"tools/list")"), std::string::npos) << request;
  const auto calls = folders.journal("mcp");
  ASSERT_EQ(calls.size(), 1u);
  // The journal keeps the server's reply as well, status and body, which shows that the tool read
  // the answer and did not merely send the request.
  EXPECT_EQ(calls[0]["status"], 200);
  EXPECT_EQ(calls[0]["body"], "{\"ok\":true}");
}

}  // namespace
}  // namespace olvy_os::claude_bridge
