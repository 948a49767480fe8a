/*
 * Launches programs with posix_spawn, either to completion with piped input and captured output,
 * or in the background with both streams on /dev/null. Both ways build their argument and
 * environment arrays through one helper, which must live until the spawn call returns. A program
 * begun with start_tool stays an unreaped child until stop_tool collects it.
 */
#include "support/run_tool.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/build_paths.hpp"

extern char** environ;

namespace olvy_os::testing {

std::string built_program(const std::string& relative) {
  return std::string(OLVY_BINARY_DIR) + "/" + relative;
}

namespace {

// Owns the strings that the null-terminated argv and envp arrays point into. A copy would still
// point into the original's strings.
struct Spawn {
  std::vector<std::string> argv_storage;
  std::vector<std::string> env_storage;
  std::vector<char*> argv;
  std::vector<char*> envp;

  Spawn(const std::string& program, const std::vector<std::string>& args,
        const std::vector<std::string>& env) {
    argv_storage.push_back(program);
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    // Pointers are taken once the storage is complete; a later push_back could reallocate it and
    // leave them dangling.
    for (auto& a : argv_storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    // "NAME=value" replaces NAME; "-NAME" removes it.
    std::vector<std::string> changes{"ASAN_OPTIONS=detect_leaks=0"};
    changes.insert(changes.end(), env.begin(), env.end());
    // Reduces both forms to the bare name: "HOME=/x" and "-HOME" each give "HOME", which then
    // matches the inherited entry.
    auto name_of = [](const std::string& entry) {
      return entry.starts_with("-") ? entry.substr(1) : entry.substr(0, entry.find('='));
    };
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      bool replaced = std::any_of(changes.begin(), changes.end(), [&](const std::string& c) {
        return name_of(c) == name_of(entry);
      });
      if (!replaced) env_storage.push_back(std::move(entry));
    }
    for (const auto& change : changes) {
      if (!change.starts_with("-")) env_storage.push_back(change);
    }
    for (auto& e : env_storage) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

}  // namespace

int start_tool(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
  Spawn spawn(program, args, env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int err =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, spawn.argv.data(), spawn.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("could not start " + program + ": " + std::strerror(err));
  return pid;
}

int stop_tool(int pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  // 400 polls 25 ms apart give the program about 10 s to leave; after that it is killed, reaped
  // and reported as -1.
  for (int i = 0; i < 400; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // A death by signal becomes 128 plus its number, so SIGTERM (15) gives 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input, const std::vector<std::string>& env) {
  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the raw pipe ends out of the child, while the copies made on 0 and 1
  // survive. A child that held the write end of its own input would never see it end.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);

  Spawn spawn(program, args, env);
  pid_t pid = 0;
  int err =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, spawn.argv.data(), spawn.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (err != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    throw std::runtime_error("could not start " + program + ": " + std::strerror(err));
  }
  // Input is fed from a second thread while this one reads. With a single thread, a program that
  // fills the output pipe before reading its input would leave both sides blocked.
  std::thread writer([fd = in_pipe[1], input] {
    std::string_view rest = input;
    while (!rest.empty()) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
  ToolRun run;
  char buffer[4096];
  // Reading ends once no process holds the pipe's write end, which is why the parent closed its
  // own copy first.
  for (ssize_t n; (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  ::close(out_pipe[0]);
  writer.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

}  // namespace olvy_os::testing
