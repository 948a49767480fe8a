/*
 * Keeps the first application handle it is given and publishes its address, so readers need no
 * lock.
 */
#include "local/jit/app_handle.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "command/app.hpp"

namespace olvy_os::local::jit {
namespace {

std::mutex set_mutex;
std::optional<main::App> kept;  // written once, under set_mutex
std::atomic<const main::App*> published{nullptr};

}  // namespace

bool set_app(const main::App& app) {
  std::lock_guard lock(set_mutex);
  if (kept) return false;
  kept.emplace(app);
  // Stored after the copy is built; this release pairs with the acquire in app().
  published.store(&*kept, std::memory_order_release);
  return true;
}

const main::App* app() {
  return published.load(std::memory_order_acquire);
}

}  // namespace olvy_os::local::jit
