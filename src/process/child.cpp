/*
 * Starts a program with posix_spawn and keeps the parent's pipe ends and the process id in a
 * Child. Waiting goes through waitpid, and the result is cached in status_; once that is set the
 * pid is no longer waited for or signalled, since the system may give the number to another
 * process. The calls on one Child share this state without a lock.
 */
#include "process/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

extern char** environ;

namespace olvy_os::process {

// exit(3) gives 3 and an end by SIGKILL (9) gives 137, the same number as a plain exit(137). A
// status that is neither, such as a stop report, gives -1.
int exit_code_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

namespace {

using posix::UniqueFd;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Close-on-exec on both ends, so no other child inherits a pipe and the child
// sees end-of-input as soon as this handle closes it.
std::optional<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Frees the action list on every return path of start. A copy would free the same list twice.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t actions;
};

}  // namespace

std::expected<Child, std::string> Child::spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(std::string("No program was named to start."));
  Command command;
  command.program = argv[0];
  command.arguments.assign(argv.begin() + 1, argv.end());
  return start(command);
}

std::expected<Child, std::string> Child::start(const Command& command) {
  if (command.program.empty())
    return std::unexpected(std::string("No program was named to start."));
  // The error is a parameter because posix_spawn returns its error number, while pipe2 leaves it
  // in errno.
  const auto failed = [&](int error) {
    return std::unexpected(
        fmt::format("Could not start {}: {}.", command.program, std::strerror(error)));
  };
  std::vector<std::string> argv_storage;
  argv_storage.push_back(command.program);
  argv_storage.insert(argv_storage.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> args;
  // Pointers are taken only once argv_storage is complete: a later push_back could move the
  // strings and leave them dangling. The environment below is built in the same order.
  for (auto& a : argv_storage) args.push_back(a.data());
  args.push_back(nullptr);

  std::vector<std::string> env_storage;
  std::vector<char*> env;
  if (command.environment) {
    for (const auto& [name, value] : *command.environment)
      env_storage.push_back(name + "=" + value);
    for (auto& entry : env_storage) env.push_back(entry.data());
    env.push_back(nullptr);
  }

  auto in = make_pipe();
  if (!in) return failed(errno);
  std::optional<Pipe> out;
  std::optional<Pipe> err;
  if (command.pipe_output) {
    out = make_pipe();
    if (!out) return failed(errno);
    err = make_pipe();
    if (!err) return failed(errno);
  }

  FileActions setup;
  // The copies made by dup2 lack close-on-exec and so survive into the program, while the pipe
  // descriptors themselves close at exec.
  posix_spawn_file_actions_adddup2(&setup.actions, in->read.get(), STDIN_FILENO);
  if (out) {
    posix_spawn_file_actions_adddup2(&setup.actions, out->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err->write.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  const std::string directory =
      command.working_directory ? command.working_directory->string() : std::string();
  // The folder changes before exec, so a relative program path with a slash, such as "./tool", is
  // looked for in the working directory.
  if (command.working_directory) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());
  }

  // No environment given means the host's own is passed on; a given but empty one starts the child
  // with no variables.
  char** envp = command.environment ? env.data() : environ;
  pid_t pid = -1;
  // A bare name is looked up on the host's PATH, whatever the child's own says.
  const int error = command.program.find('/') == std::string::npos
                        ? ::posix_spawnp(&pid, command.program.c_str(), &setup.actions, nullptr,
                                         args.data(), envp)
                        : ::posix_spawn(&pid, command.program.c_str(), &setup.actions, nullptr,
                                        args.data(), envp);
  if (error != 0) return failed(error);

  Child child(pid);
  // Only the parent's ends move into the handle. The child's ends close when this function
  // returns; a write end kept open here would stop the readers from ever seeing end-of-output.
  child.stdin_ = std::move(in->write);
  if (out) {
    child.stdout_ = std::move(out->read);
    child.stderr_ = std::move(err->read);
  }
  return child;
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      status_(std::exchange(other.status_, std::nullopt)) {}

// A process this handle held before is neither killed nor waited for: its pipes close and its pid
// is forgotten, so stop it before assigning.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    pid_ = std::exchange(other.pid_, -1);
    stdin_ = std::move(other.stdin_);
    stdout_ = std::move(other.stdout_);
    stderr_ = std::move(other.stderr_);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

Child::~Child() = default;

void Child::close_stdin() {
  stdin_.reset();
}

std::optional<int> Child::try_wait() {
  return poll_exit().value_or(std::nullopt);
}

std::expected<std::optional<int>, std::string> Child::poll_exit() {
  // A pid of -1 or 0 must not reach waitpid, which would take it as any child, or any in this
  // process group, and reap a process that belongs to someone else.
  if (status_ || pid_ <= 0) return status_;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(std::string(std::strerror(errno)));
  // With WNOHANG, waitpid answers 0 while the child runs, and status_ stays empty.
  if (got == pid_) status_ = exit_code_of(status);
  return status_;
}

void Child::kill_and_wait() {
  // Here the guard matters even more: kill with -1 signals every process the user is allowed to
  // signal.
  if (status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  // When the wait fails, for instance because the process was reaped elsewhere, -1 is stored so
  // that later calls return at once and leave the pid alone.
  status_ = got == pid_ ? exit_code_of(status) : -1;
}

}  // namespace olvy_os::process
