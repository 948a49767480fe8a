#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "claude_bridge/protocol.hpp"
#include "posix/unique_fd.hpp"
#include "runtime/asio.hpp"

// A live tool process's turns: the reader tasks over its output pipes and the
// wait for a turn's outcome.
namespace olvy_os::claude_bridge {

// Sends an event to the interface; failures are the sink's own to ignore.
using EventSink = std::function<void(std::string event, nlohmann::ordered_json payload)>;

// The bridge's waits; the host holds one. Tests shrink them so a time-out of
// whole seconds passes in milliseconds.
struct BridgeTimings {
  // The unit of every time-out counted in seconds (turns, the compaction wait).
  std::chrono::milliseconds second{1000};
  // Between two looks at a running compaction.
  std::chrono::milliseconds compaction_poll{250};
  // Between two tries to take a busy session out of the pool.
  std::chrono::milliseconds checkout_retry{400};
  std::chrono::milliseconds background_checkout_retry{200};
  // The longest a status query of the tool (version, login) may run, so a hung
  // tool answers as one that does not answer.
  std::chrono::milliseconds status_query_limit{10'000};
};

// Turn time-outs, in seconds.
inline constexpr std::uint64_t bootstrap_turn_seconds = 120;
inline constexpr std::uint64_t pooled_turn_seconds = 600;
inline constexpr std::uint64_t ephemeral_turn_seconds = 900;

// The interface message id streamed events are tagged with; empty streams
// nothing. Locked only to copy or replace the string.
class MessageIdSlot {
 public:
  std::string get() const;
  void set(std::string id);

 private:
  mutable std::mutex mutex_;
  std::string id_;
};

using TurnOutcome = std::expected<TurnResult, std::string>;

// Turn outcomes from the stdout reader to the session's owner; unbounded,
// one receiver. Closed when the reader ends.
class TurnChannel {
 public:
  void send(TurnOutcome outcome);
  void close();

  enum class Wait { received, timed_out, closed };
  // Waits until `deadline` for the next outcome (queued ones first).
  Wait receive_until(std::chrono::steady_clock::time_point deadline, TurnOutcome& out);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TurnOutcome> queue_;
  bool closed_ = false;
};

// A reader task that can be stopped: aborting closes its pipe on the task's
// own strand, which ends the task.
class ReaderHandle {
 public:
  ReaderHandle() = default;
  explicit ReaderHandle(std::shared_ptr<asio::posix::stream_descriptor> stream)
      : stream_(std::move(stream)) {}
  void abort();

 private:
  std::shared_ptr<asio::posix::stream_descriptor> stream_;
};

// Reads the tool's standard output line by line until it ends (or a line is
// not UTF-8), sending events to `sink` and outcomes into `turns`, which is
// closed at the end, and then calls `on_end` when given. The slot is emptied
// after every `result` line.
ReaderHandle spawn_stdout_reader(asio::io_context& io, posix::UniqueFd output, EventSink sink,
                                 std::shared_ptr<TurnChannel> turns,
                                 std::shared_ptr<MessageIdSlot> message_id,
                                 std::function<void()> on_end = {});

// Logs every line of the tool's standard error with its process id.
ReaderHandle spawn_stderr_reader(asio::io_context& io, posix::UniqueFd error, pid_t pid);

// Writes the turn's line to `stdin_fd` and waits at most `timeout_seconds`
// (in `timings`' seconds) for its outcome. Blocks: never on the main thread.
TurnOutcome send_turn(int stdin_fd, TurnChannel& turns, std::string_view text,
                      std::uint64_t timeout_seconds, const BridgeTimings& timings = {});

}  // namespace olvy_os::claude_bridge
