/*
 * Carries turns to a tool process and their outcomes back over its pipes. `send_turn` writes one
 * line and blocks on the `TurnChannel`, while the output reader, a coroutine on its own strand,
 * feeds each line to `StdoutLineReader`, passes events to the sink and sends the outcome into the
 * channel. The channel and the `MessageIdSlot` are shared between threads, each under its own
 * mutex. When the output ends the reader closes the channel, which wakes a waiter that would
 * otherwise sit until its deadline.
 */
#include "claude_bridge/turn.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "log/log.hpp"

namespace olvy_os::claude_bridge {
namespace {

constexpr std::string_view log_target = "olvy_os::claude_bridge";
constexpr std::size_t read_chunk = 8192;

std::shared_ptr<asio::posix::stream_descriptor> open_stream(asio::io_context& io,
                                                            posix::UniqueFd fd) {
  // The descriptor is owned by the stream from here on; every operation on it
  // runs on its strand.
  const int owned = fd.valid() ? ::dup(fd.get()) : -1;
  // The duplicate keeps the pipe open after the original is closed.
  fd.reset();
  auto stream = std::make_shared<asio::posix::stream_descriptor>(asio::make_strand(io));
  // Without a descriptor the stream stays closed, so the first read fails and the reader ends at
  // once.
  if (owned >= 0) stream->assign(owned);
  return stream;
}

// Reads lines (line feed removed, a carriage return before it too) until the
// end of the stream, a read error, or `on_line` answering false.
template <typename OnLine>
asio::awaitable<void> read_lines(asio::posix::stream_descriptor& stream, OnLine on_line) {
  // Holds the unfinished line between reads: chunks "ab\nc" and "d\n" give the lines "ab" and
  // "cd".
  std::string pending;
  char chunk[read_chunk];
  for (;;) {
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(pending.data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      // The view points into `pending`, so `on_line` must copy what it wants to keep.
      if (!on_line(line)) co_return;
    }
    // Handled lines are dropped in one go, not one by one, to avoid shifting the buffer for each.
    pending.erase(0, start);
    boost::system::error_code error;
    const std::size_t n = co_await stream.async_read_some(
        asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, error));
    // Text after the last line feed is not delivered.
    if (error || n == 0) co_return;
    pending.append(chunk, n);
  }
}

// A write that meets a closed pipe fails with EPIPE instead of raising SIGPIPE.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_set;
  sigset_t previous;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  // Blocks the signal for this thread only. A SIGPIPE raised by the write then stays pending on
  // it.
  pthread_sigmask(SIG_BLOCK, &pipe_set, &previous);
  const ssize_t written = ::write(fd, data, size);
  // Saved because the signal calls below may change `errno`, which `send_turn` reads.
  const int saved = errno;
  if (written < 0 && saved == EPIPE) {
    timespec zero{};
    // The zero timeout collects the pending signal without waiting. It has to be gone before the
    // old mask returns, or it would be delivered then.
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return written;
}

}  // namespace

std::string MessageIdSlot::get() const {
  std::lock_guard lock(mutex_);
  return id_;
}

void MessageIdSlot::set(std::string id) {
  std::lock_guard lock(mutex_);
  id_ = std::move(id);
}

void TurnChannel::send(TurnOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(outcome));
  }
  // Notified after unlocking, so the woken waiter does not run straight into a held mutex.
  ready_.notify_all();
}

void TurnChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

TurnChannel::Wait TurnChannel::receive_until(std::chrono::steady_clock::time_point deadline,
                                             TurnOutcome& out) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so an outcome already queued is received even when
  // the deadline has passed.
  if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty() || closed_; })) {
    return Wait::timed_out;
  }
  // The queue is looked at before `closed_` counts, so an outcome sent just before the close still
  // arrives.
  if (queue_.empty()) return Wait::closed;
  out = std::move(queue_.front());
  queue_.pop_front();
  return Wait::received;
}

void ReaderHandle::abort() {
  if (!stream_) return;
  // The stream may only be touched on its strand, hence the post. Closing it cancels the pending
  // read, which ends the reader's loop.
  asio::post(stream_->get_executor(), [stream = stream_] {
    boost::system::error_code ignored;
    stream->close(ignored);
  });
}

ReaderHandle spawn_stdout_reader(asio::io_context& io, posix::UniqueFd output, EventSink sink,
                                 std::shared_ptr<TurnChannel> turns,
                                 std::shared_ptr<MessageIdSlot> message_id,
                                 std::function<void()> on_end) {
  auto stream = open_stream(io, std::move(output));
  // The lambda captures nothing and gets all it needs as parameters, which live in the coroutine's
  // frame; captures would die with `task` when this function returns.
  auto task = [](std::shared_ptr<asio::posix::stream_descriptor> stream, EventSink sink,
                 std::shared_ptr<TurnChannel> turns, std::shared_ptr<MessageIdSlot> message_id,
                 std::function<void()> on_end) -> asio::awaitable<void> {
    StdoutLineReader reader;
    const auto id = [&] { return message_id->get(); };
    co_await read_lines(*stream, [&](std::string_view line) {
      // Invalid UTF-8 ends the reading for good, and a waiting turn then finds the channel closed.
      if (!files::is_valid_utf8(line)) return false;
      auto effects = reader.handle_line(line, id);
      for (auto& event : effects.events) sink(std::move(event.name), std::move(event.payload));
      if (effects.outcome) {
        // Emptied before the outcome is handed over: the owner may fill the
        // slot for its next turn as soon as it has the outcome.
        message_id->set({});
        turns->send(std::move(*effects.outcome));
      }
      return true;
    });
    // Closed before `on_end` runs, so the waiter is not held up by that cleanup.
    turns->close();
    if (on_end) on_end();
  };
  asio::co_spawn(stream->get_executor(),
                 task(stream, std::move(sink), turns, message_id, std::move(on_end)),
                 asio::detached);
  return ReaderHandle(stream);
}

ReaderHandle spawn_stderr_reader(asio::io_context& io, posix::UniqueFd error, pid_t pid) {
  auto stream = open_stream(io, std::move(error));
  auto task = [](std::shared_ptr<asio::posix::stream_descriptor> stream,
                 pid_t pid) -> asio::awaitable<void> {
    co_await read_lines(*stream, [pid](std::string_view line) {
      log::info(log_target, fmt::format("[claude-bridge] [stderr pid={}] {}", pid, line));
      return true;
    });
  };
  asio::co_spawn(stream->get_executor(), task(stream, pid), asio::detached);
  return ReaderHandle(stream);
}

TurnOutcome send_turn(int stdin_fd, TurnChannel& turns, std::string_view text,
                      std::uint64_t timeout_seconds, const BridgeTimings& timings) {
  const std::string line = turn_line(text);
  std::string_view left = line;
  // A pipe may accept only part of the line, so the rest is sent in further writes.
  while (!left.empty()) {
    const ssize_t n = write_without_sigpipe(stdin_fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no `errno`, so it is reported as EIO instead of being retried
      // endlessly.
      const int error = n < 0 ? errno : EIO;
      return std::unexpected(fmt::format("stdin write failed: {}", std::strerror(error)));
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  // The clock starts after the write. With `timings.second` at 10 ms and a timeout of 3 the wait
  // lasts 30 ms, though the message says 3s.
  const auto deadline = std::chrono::steady_clock::now() +
                        timings.second * static_cast<std::int64_t>(timeout_seconds);
  TurnOutcome outcome;
  switch (turns.receive_until(deadline, outcome)) {
    case TurnChannel::Wait::received:
      return outcome;
    case TurnChannel::Wait::timed_out:
      return std::unexpected(fmt::format("Turn timed out after {}s", timeout_seconds));
    case TurnChannel::Wait::closed:
      break;
  }
  return std::unexpected(std::string("Session closed unexpectedly"));
}

}  // namespace olvy_os::claude_bridge
