/*
 * Produces an application's icon as a data URL and remembers the answer. The command reduces the
 * query to one key, which serves both the cache and the search, and on a miss does the slow part
 * on a blocking thread. A null answer is stored like any other, but a failure is not, so a later
 * call tries again.
 */
#include "local/app_icon/app_icon.hpp"

#include <exception>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/open_app.hpp"
#include "local/apps.hpp"
#include "local/vision/capture.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::app_icon {
namespace {

std::optional<std::string> bundle_path_for(const command::App& app, std::string_view query) {
  if (auto running = apps::find_app(app.machine().running_applications, query)) {
    // A running application without a known path falls through to the installed search.
    if (auto path = act::bundle_path_of_pid(app, running->pid)) return path;
  }
  return act::resolve_installed_app_path(app.machine().installed_apps, query);
}

}  // namespace

std::optional<std::optional<std::string>> IconCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = answers_.find(key);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void IconCache::store(const std::string& key, std::optional<std::string> answer) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(key, std::move(answer));
}

std::optional<std::string> icon_data_url(const command::App& app, std::string_view query) {
  auto path = bundle_path_for(app, query);
  if (!path) return std::nullopt;
  auto bitmap = app.machine().installed_apps.icon_bitmap(*path, icon_points);
  // Four bytes a pixel with no row padding is required: 128 × 128 needs exactly 65'536 bytes.
  if (!bitmap || bitmap->width == 0 || bitmap->height == 0 ||
      bitmap->rgba.size() != bitmap->width * bitmap->height * 4) {
    return std::nullopt;
  }
  auto png =
      vision::encode_png(vision::RgbaImage{bitmap->width, bitmap->height, std::move(bitmap->rgba)});
  if (!png || png->empty()) return std::nullopt;
  return std::string(data_url_prefix) + vision::base64(*png);
}

asio::awaitable<command::Result<std::optional<std::string>>> local_app_icon(const command::App& app,
                                                                            std::string query) {
  auto key = text::to_lower(text::trim(query));
  if (key.empty()) co_return std::nullopt;
  auto& cache = app.state<IconCache>();
  if (auto kept = cache.find(key)) co_return std::move(*kept);

  // The key is copied because the work runs on another thread, while `app` is held by reference
  // and must outlive it. Exceptions become error results here.
  auto work = [&app, key]() -> command::Result<std::optional<std::string>> {
    try {
      return icon_data_url(app, key);
    } catch (const std::exception& e) {
      return std::unexpected(std::string(e.what()));
    } catch (...) {
      return std::unexpected(std::string("unknown failure"));
    }
  };
  auto made = co_await app.runtime().run_blocking(std::move(work));
  if (!made) {
    co_return std::unexpected(fmt::format("The icon read did not finish: {}", made.error()));
  }
  // Two calls that miss together both do the work, and the later store wins.
  cache.store(key, *made);
  co_return std::move(*made);
}

}  // namespace olvy_os::local::app_icon
