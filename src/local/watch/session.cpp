#include "local/watch/session.hpp"

#include <mutex>

#include <fmt/format.h>

#include "log/log.hpp"

namespace olvy_os::local::watch {
namespace {

constexpr std::string_view log_target = "olvy_os::local::watch";

std::mutex session_mutex;
std::optional<SessionState> session;  // SESSION, under session_mutex

}  // namespace

void begin_session() {
  std::lock_guard lock(session_mutex);
  session.emplace();
}

void end_session(std::string_view reason) {
  bool first_reason = false;
  {
    std::lock_guard lock(session_mutex);
    if (!session) return;
    session->stop_requested = true;
    if (!session->ended_reason) {
      session->ended_reason = std::string(reason);
      first_reason = true;
    }
  }
  if (first_reason) log::info(log_target, fmt::format("[machine] watch stopped — {}", reason));
}

std::optional<SessionState> current_session() {
  std::lock_guard lock(session_mutex);
  return session;
}

}  // namespace olvy_os::local::watch
