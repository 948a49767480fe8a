#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

// What the shell does when a window's web process dies: the page is loaded
// again as at launch, unless it died too often in a short time, when the
// window shows a native message with a "Reload" button instead.
namespace olvy_os::shell {

// Why a page's web process ended, as the web view reports it.
enum class PageEnd { crashed, exceeded_memory_limit, terminated_by_host };

// "crashed", "exceeded the memory limit", "was terminated by the host".
std::string_view page_end_text(PageEnd end);

// The WARN line logged when window `label` loses its page.
std::string page_lost_line(std::string_view label, PageEnd end);

// The text the window shows when its page is not loaded again.
std::string page_stopped_message(PageEnd end);

// The deaths of one window's page: the third within 60 s stops the reloads.
// Main thread only.
class PageCrashCounter {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr int limit = 3;
  static constexpr std::chrono::seconds span{60};

  explicit PageCrashCounter(Now now = Clock::now);

  // Counts a death now. True when the page is to be loaded again; false when
  // this is the limit's death within the span, deaths older than that forgotten.
  bool reload_after_death();

  // The user asked for the page again: the count starts afresh.
  void reset();

 private:
  Now now_;
  std::deque<Clock::time_point> deaths_;
};

}  // namespace olvy_os::shell
