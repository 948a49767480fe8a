#include "log/console_mask.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace olvy_os::log {
namespace {

constexpr std::array<std::string_view, 4> secret_parameters = {"token", "access_token", "code",
                                                               "password"};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_letters(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

// Where a query value or a credential ends: the characters that cannot be part
// of one in a logged address or header.
bool ends_value(char c) {
  return c == '&' || c == '#' || c == ';' || c == '"' || c == '\'' || c == '<' || c == '>' ||
         c == ')' || c == ']' || c == '}' || c == ',' || static_cast<unsigned char>(c) <= ' ';
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

}  // namespace

std::string mask_secrets(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A query parameter: "?name=value", "&name=value" or ";name=value".
    if (c == '?' || c == '&' || c == ';') {
      std::size_t name_end = i + 1;
      while (name_end < line.size() && is_name_char(line[name_end])) ++name_end;
      const std::string_view name = line.substr(i + 1, name_end - i - 1);
      if (name_end < line.size() && line[name_end] == '=' &&
          std::ranges::any_of(secret_parameters,
                              [&](std::string_view word) { return same_letters(name, word); })) {
        std::size_t value_end = name_end + 1;
        while (value_end < line.size() && !ends_value(line[value_end])) ++value_end;
        out.append(line.substr(i, name_end + 1 - i));
        if (value_end > name_end + 1) out.append(masked_value);
        i = value_end;
        continue;
      }
    }
    // "Bearer <credential>", at a word's start.
    if ((c == 'B' || c == 'b') && (i == 0 || !is_name_char(line[i - 1])) &&
        same_letters(line.substr(i, 7), "bearer ")) {
      std::size_t start = i + 7;
      while (start < line.size() && line[start] == ' ') ++start;
      std::size_t end = start;
      while (end < line.size() && !ends_value(line[end])) ++end;
      out.append(line.substr(i, start - i));
      if (end > start) out.append(masked_value);
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

struct ConsoleMask::State {
  int fd = -1;           // the descriptor that is masked
  int original = -1;     // where it led before
  int reader = -1;       // the pipe's end the thread reads
  int stop_reader = -1;  // readable once the mask is to end
  int stop_writer = -1;
  std::thread thread;

  // Lines are passed on whole, so a secret is never split across two writes;
  // a line longer than this is passed on in pieces.
  static constexpr std::size_t longest_line = 1 << 20;

  void run() {
    std::string pending;
    char chunk[8192];
    bool stopping = false;
    for (;;) {
      pollfd waits[2] = {{reader, POLLIN, 0}, {stop_reader, POLLIN, 0}};
      // Once asked to stop, take only what is already written, then end.
      const int ready = ::poll(waits, stopping ? 1 : 2, stopping ? 0 : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      if (!stopping && (waits[1].revents & POLLIN) != 0) {
        stopping = true;
        continue;
      }
      if ((waits[0].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t got = ::read(reader, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(got));
      std::size_t line_end;
      while ((line_end = pending.find('\n')) != std::string::npos) {
        write_all(original, mask_secrets(std::string_view(pending).substr(0, line_end + 1)));
        pending.erase(0, line_end + 1);
      }
      if (pending.size() > longest_line) {
        write_all(original, mask_secrets(pending));
        pending.clear();
      }
    }
    if (!pending.empty()) write_all(original, mask_secrets(pending));
  }
};

std::unique_ptr<ConsoleMask> ConsoleMask::install(int fd) {
  auto state = std::make_unique<State>();
  state->fd = fd;
  int pipe_fds[2];
  int stop_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(stop_fds, O_CLOEXEC) != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return nullptr;
  }
  state->reader = pipe_fds[0];
  state->stop_reader = stop_fds[0];
  state->stop_writer = stop_fds[1];
  state->original = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // dup2 clears close-on-exec, so children the host starts write through the mask too.
  if (state->original < 0 || ::dup2(pipe_fds[1], fd) < 0) {
    for (int each : {pipe_fds[0], pipe_fds[1], stop_fds[0], stop_fds[1], state->original}) {
      if (each >= 0) ::close(each);
    }
    return nullptr;
  }
  ::close(pipe_fds[1]);
  State* running = state.get();
  state->thread = std::thread([running] { running->run(); });
  return std::unique_ptr<ConsoleMask>(new ConsoleMask(std::move(state)));
}

ConsoleMask::ConsoleMask(std::unique_ptr<State> state) : state_(std::move(state)) {}

ConsoleMask::~ConsoleMask() {
  // Put the descriptor back first, so nothing written from here on waits on the thread.
  ::dup2(state_->original, state_->fd);
  if (::write(state_->stop_writer, "x", 1) != 1) {
    // The thread then ends when the pipe's last writer closes.
  }
  state_->thread.join();
  for (int each : {state_->reader, state_->stop_reader, state_->stop_writer, state_->original}) {
    ::close(each);
  }
}

}  // namespace olvy_os::log
