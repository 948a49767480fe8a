/*
 * Turns the ways a page can end into texts and decides, from the times of its recent deaths,
 * whether it is loaded again.
 */
#include "shell/page_crashes.hpp"

#include <fmt/format.h>

namespace olvy_os::shell {

std::string_view page_end_text(PageEnd end) {
  switch (end) {
    case PageEnd::crashed:
      return "crashed";
    case PageEnd::exceeded_memory_limit:
      return "exceeded the memory limit";
    case PageEnd::terminated_by_host:
      return "was terminated by the host";
  }
  return "ended";
}

std::string page_lost_line(std::string_view label, PageEnd end) {
  return fmt::format("Window '{}' lost its page: the web process {}.", label, page_end_text(end));
}

std::string page_stopped_message(PageEnd end) {
  return fmt::format(
      "This window's page stopped: its web process {}. It stopped {} times within a minute, so "
      "it is not loaded again on its own.",
      page_end_text(end), PageCrashCounter::limit);
}

PageCrashCounter::PageCrashCounter(Now now) : now_(std::move(now)) {}

// The new death is counted before the comparison. With deaths at 0, 30 and 50 s the third makes
// the size 3 and answers false; at 0, 30 and 61 s the first is dropped, leaving 2 and true.
bool PageCrashCounter::reload_after_death() {
  const auto now = now_();
  while (!deaths_.empty() && now - deaths_.front() > span) deaths_.pop_front();
  deaths_.push_back(now);
  return deaths_.size() < static_cast<std::size_t>(limit);
}

void PageCrashCounter::reset() {
  deaths_.clear();
}

}  // namespace olvy_os::shell
