#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"
#include "local/watch/session.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// The screen-watching commands and the loop behind them.
namespace olvy_os::local::watch {

// The pause between passes of a watch loop. The host waits on an asio timer;
// a test host can swap in one that moves a manual clock and returns at once.
struct Pacer {
  std::function<asio::awaitable<void>(std::chrono::milliseconds)> sleep;
};

// Emits "olvy-watching" to every window.
void emit_watch(const command::App& app, bool active, std::optional<std::string> actor);

inline constexpr std::uint64_t min_interval_ms = 250;
inline constexpr std::uint64_t max_interval_ms = 10000;
inline constexpr std::uint64_t default_interval_ms = 1000;

// The interval a start asks for, kept within bounds.
std::uint64_t clamp_interval(std::optional<std::uint64_t> interval_ms);

}  // namespace olvy_os::local::watch

namespace olvy_os::local::watch::commands {

// Starts a watch (replacing any other) once Screen Recording is settled.
asio::awaitable<command::Result<WatchStatus>> local_watch_start(
    const command::CommandContext& ctx, command::opt<std::uint64_t> interval_ms,
    command::opt<std::string> monitor, command::opt<std::string> actor);

// Ends and drops the watch, telling the interface.
command::Result<WatchStatus> local_watch_stop(const command::CommandContext& ctx);

command::Result<WatchStatus> local_watch_status(const command::CommandContext& ctx);

command::Result<std::vector<WatchNote>> local_watch_notes(const command::CommandContext& ctx);

// Every frame of an active watch, refused ones included; null otherwise.
command::Result<nlohmann::ordered_json> local_watch_latest(const command::CommandContext& ctx);

}  // namespace olvy_os::local::watch::commands
