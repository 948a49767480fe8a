#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "command/context.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// Application icons as PNG data URLs for the interface, each application
// looked up at most once per host.
namespace olvy_os::local::app_icon {

// The answers so far, keyed by the trimmed, lower-cased query; an application
// without an icon is kept as nullopt, so it is not looked up again either.
// Entries live as long as the host. The lock is held for one lookup or store,
// never while an icon is made. Any thread.
class IconCache {
 public:
  // The kept answer for `key`: nullopt when nothing is kept, else the answer.
  std::optional<std::optional<std::string>> find(const std::string& key) const;
  // Keeps `answer` for `key`, replacing what was kept.
  void store(const std::string& key, std::optional<std::string> answer);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> answers_;
};

inline constexpr std::string_view data_url_prefix = "data:image/png;base64,";

// The side of the square the icon is drawn into, in points.
inline constexpr double icon_points = 64;

// The icon of the application `query` means, as "data:image/png;base64,…":
// the running application's bundle when the system knows its path, else the
// installed application the query finds. nullopt when there is no bundle,
// no bitmap or no PNG. Blocking-pool threads only.
std::optional<std::string> icon_data_url(const command::App& app, std::string_view query);

// The command's body: a blank query answers null without looking; a kept
// answer is answered as it is; otherwise icon_data_url on the blocking pool
// with the trimmed, lower-cased query, whose answer is kept.
asio::awaitable<command::Result<std::optional<std::string>>> local_app_icon(const command::App& app,
                                                                            std::string query);

}  // namespace olvy_os::local::app_icon
