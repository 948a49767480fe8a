// olvy-claude-standin: the Claude Code tool, ssh and docker as the host's
// tests need them, run through the generated scripts `claude`, `ssh` and
// `docker` in the build's tools/stand-ins/.
//
//   olvy-claude-standin claude [ARGUMENTS...]
//   olvy-claude-standin ssh [-OPTION...] HOST WORD...
//   olvy-claude-standin docker exec -i CONTAINER PROGRAM [ARGUMENTS...]
//
// OLVY_CLAUDE_JOURNAL names a file that receives one JSON line per event, each
// with the writing process's "pid":
//   {"event":"start","arguments":[...],"working_folder":"...","environment":[names],
//    "mcp_config":<the --mcp-config file's text, or null>}
//   {"event":"input","line":"..."}           every line read on standard input
//   {"event":"mcp","status":200,"body":"..."} or {"event":"mcp","error":"..."}
//   {"event":"ssh","arguments":[...]}, {"event":"docker","arguments":[...]}
//
// OLVY_CLAUDE_SCRIPT names a JSON file saying how the tool answers:
//   {"version": {"output": "2.0.0 (Claude Code)\n", "status": 0},
//    "auth_status": {"output": "{...}", "status": 0},
//    "turns": [TURN, ...],          the n-th input line gets the n-th turn
//    "default_turn": TURN}          every line past the list (built in: "ok")
// TURN: {"steps": [STEP, ...], "result": "text", "is_error": false,
//        "cache_read_input_tokens": 12 (0 without it),
//        "answer": false (never ends the turn)}
// STEP: {"text": "delta"} | {"tool": "Name"} | {"tool": null} (a tool start
//       without a name) | {"delay_ms": 50} | {"stderr": "line"} |
//       {"raw_hex": "ff fe"} (a line of those bytes) | {"exit": 3} |
//       {"mcp": "tools/list"} (one request to the --mcp-config server) |
//       {"wait_for_file": "path"} (holds the turn until that file exists)

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using json = nlohmann::json;

std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// One write per line with O_APPEND, so lines of several processes never mix.
void journal(json entry) {
  const char* path = std::getenv("OLVY_CLAUDE_JOURNAL");
  if (path == nullptr || *path == '\0') return;
  entry["pid"] = static_cast<long>(::getpid());
  const std::string line = dump(entry) + "\n";
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

json load_script() {
  const char* path = std::getenv("OLVY_CLAUDE_SCRIPT");
  if (path == nullptr || *path == '\0') return json::object();
  auto text = read_whole(path);
  if (!text) return json::object();
  json script = json::parse(*text, nullptr, false);
  return script.is_object() ? script : json::object();
}

void write_out(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void emit(const json& line) {
  write_out(dump(line) + "\n");
}

int answer_fixed(const json& script, const char* key, const std::string& default_output) {
  const json entry = script.value(key, json::object());
  write_out(entry.value("output", default_output));
  return entry.value("status", 0);
}

std::string hex_bytes(const std::string& hex) {
  std::string bytes;
  std::string digits;
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// One JSON-RPC call over plain HTTP to the server of the --mcp-config file,
// with that file's Authorization header.
void mcp_request(const std::optional<std::string>& config_text, const std::string& method) {
  json entry = {{"event", "mcp"}};
  const json config = config_text ? json::parse(*config_text, nullptr, false) : json();
  const json server =
      config.is_object()
          ? config.value("mcpServers", json::object()).value("olvy-tools", json::object())
          : json::object();
  const std::string url = server.value("url", "");
  const std::string authorization =
      server.value("headers", json::object()).value("Authorization", "");
  if (!url.starts_with("http://")) {
    entry["error"] = "no http url";
    journal(entry);
    return;
  }
  const std::string rest = url.substr(7);
  const auto slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  const std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
  const auto colon = authority.rfind(':');
  const std::string host = authority.substr(0, colon);
  const std::string port = colon == std::string::npos ? "80" : authority.substr(colon + 1);

  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    entry["error"] = "unknown host";
    journal(entry);
    return;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    entry["error"] = std::string("connect: ") + std::strerror(errno);
    journal(entry);
    return;
  }
  const std::string body =
      dump({{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", json::object()}});
  std::string request = "POST " + target + " HTTP/1.1\r\nHost: " + authority +
                        "\r\nContent-Type: application/json\r\n"
                        "Accept: application/json, text/event-stream\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n";
  if (!authorization.empty()) request += "Authorization: " + authorization + "\r\n";
  request += "\r\n" + body;
  std::string_view left = request;
  while (!left.empty()) {
    const ssize_t n = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  std::string response;
  char buffer[8192];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, n);
  ::close(fd);
  const auto space = response.find(' ');
  entry["status"] = space == std::string::npos ? 0 : std::atoi(response.c_str() + space + 1);
  const auto head_end = response.find("\r\n\r\n");
  entry["body"] = head_end == std::string::npos ? "" : response.substr(head_end + 4);
  journal(entry);
}

void emit_event(json event) {
  emit({{"type", "stream_event"}, {"event", std::move(event)}});
}

// Plays one turn; an "exit" step ends the process in the middle of it. As the
// real tool does, each run of text is a content block of its own, opened and
// closed around its deltas, and the result always carries its usage.
void run_turn(const json& turn, const std::optional<std::string>& mcp_config) {
  int block = -1;
  bool text_open = false;
  const auto close_text = [&] {
    if (text_open) emit_event({{"type", "content_block_stop"}, {"index", block}});
    text_open = false;
  };
  for (const json& step : turn.value("steps", json::array())) {
    if (step.contains("text")) {
      if (!text_open) {
        emit_event({{"type", "content_block_start"},
                    {"index", ++block},
                    {"content_block", {{"type", "text"}, {"text", ""}}}});
        text_open = true;
      }
      emit_event({{"type", "content_block_delta"},
                  {"index", block},
                  {"delta", {{"type", "text_delta"}, {"text", step["text"]}}}});
    } else if (step.contains("tool")) {
      close_text();
      json content_block = {{"type", "tool_use"}, {"id", "toolu_" + std::to_string(++block)}};
      if (!step["tool"].is_null()) content_block["name"] = step["tool"];
      emit_event(
          {{"type", "content_block_start"}, {"index", block}, {"content_block", content_block}});
      emit_event({{"type", "content_block_stop"}, {"index", block}});
    } else if (step.contains("delay_ms")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step["delay_ms"].get<int>()));
    } else if (step.contains("stderr")) {
      const std::string line = step["stderr"].get<std::string>() + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    } else if (step.contains("raw_hex")) {
      write_out(hex_bytes(step["raw_hex"].get<std::string>()) + "\n");
    } else if (step.contains("exit")) {
      std::exit(step["exit"].get<int>());
    } else if (step.contains("mcp")) {
      mcp_request(mcp_config, step["mcp"].get<std::string>());
    } else if (step.contains("wait_for_file")) {
      const std::string path = step["wait_for_file"].get<std::string>();
      while (::access(path.c_str(), F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
  close_text();
  if (!turn.value("answer", true)) return;
  emit({{"type", "result"},
        {"subtype", "success"},
        {"is_error", turn.value("is_error", false)},
        {"result", turn.value("result", "")},
        {"usage", {{"cache_read_input_tokens", turn.value("cache_read_input_tokens", json(0))}}}});
}

int run_claude(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 2, argv + argc);
  const json script = load_script();
  if (arguments == std::vector<std::string>{"--version"}) {
    return answer_fixed(script, "version", "2.0.0 (Claude Code)\n");
  }
  if (arguments == std::vector<std::string>{"auth", "status"}) {
    return answer_fixed(script, "auth_status",
                        "{\"loggedIn\": true, \"subscriptionType\": \"max\", \"rateLimitTier\": "
                        "\"default\", \"email\": \"user@example.com\"}\n");
  }

  std::optional<std::string> mcp_config;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--mcp-config") mcp_config = read_whole(arguments[i + 1]);
  }
  json names = json::array();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    names.push_back(text.substr(0, text.find('=')));
  }
  char folder[4096];
  const char* cwd = ::getcwd(folder, sizeof folder);
  journal({{"event", "start"},
           {"arguments", arguments},
           {"working_folder", cwd ? cwd : ""},
           {"environment", names},
           {"mcp_config", mcp_config ? json(*mcp_config) : json(nullptr)}});

  const json turns = script.value("turns", json::array());
  const json default_turn =
      script.value("default_turn", json{{"steps", {{{"text", "ok"}}}}, {"result", "ok"}});
  std::size_t served = 0;
  for (std::string line; std::getline(std::cin, line);) {
    journal({{"event", "input"}, {"line", line}});
    if (line.empty()) continue;
    const json& turn = served < turns.size() ? turns[served] : default_turn;
    ++served;
    run_turn(turn, mcp_config);
  }
  return 0;
}

// As a remote login shell would: the words after the host are joined with
// spaces and run by `sh -c`.
int run_ssh(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 2, argv + argc);
  journal({{"event", "ssh"}, {"arguments", arguments}});
  std::size_t i = 0;
  while (i < arguments.size() && arguments[i].starts_with("-")) ++i;
  if (i + 1 >= arguments.size()) return 255;
  std::string line;
  for (std::size_t w = i + 1; w < arguments.size(); ++w) {
    if (!line.empty()) line += ' ';
    line += arguments[w];
  }
  ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
  return 127;
}

// `docker exec -i CONTAINER PROGRAM ARGUMENTS...` runs the program as it is.
int run_docker(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 2, argv + argc);
  journal({{"event", "docker"}, {"arguments", arguments}});
  if (arguments.size() < 4 || arguments[0] != "exec" || arguments[1] != "-i") return 125;
  std::vector<char*> run;
  for (std::size_t i = 3; i < arguments.size(); ++i) run.push_back(arguments[i].data());
  run.push_back(nullptr);
  ::execvp(run[0], run.data());
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "claude") return run_claude(argc, argv);
  if (mode == "ssh") return run_ssh(argc, argv);
  if (mode == "docker") return run_docker(argc, argv);
  std::cerr << "usage: olvy-claude-standin claude|ssh|docker [ARGUMENTS...]\n";
  return 2;
}
