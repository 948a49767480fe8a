/*
 * Makes tab handles and turns them back into the owner, window and tab number that they stand for.
 * The registry lives in the app's state, and the functions that read it take no lock themselves.
 * Their results are copies, which stay usable after the lock is released but no longer follow
 * changes to the registry.
 */
#include "local/browser/registry.hpp"

#include <openssl/sha.h>

#include <chrono>

#include <fmt/format.h>

#include "command/app.hpp"
#include "platform/clock.hpp"

namespace olvy_os::local::browser {

void to_json(nlohmann::ordered_json& out, const TabEntry& tab) {
  out = nlohmann::ordered_json{{"handle", tab.handle}, {"url", tab.url}};
}

BrowserState& browser_state(const command::App& app) {
  return app.state<BrowserState>();
}

namespace {

std::string owner_part(std::string_view owner) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(owner.data()), owner.size(), digest);
  // Zero padding keeps the prefix at 13 characters: a byte of 10 is written "0a".
  return fmt::format("tab-{:02x}{:02x}{:02x}{:02x}-", digest[0], digest[1], digest[2], digest[3]);
}

unsigned long long nanos_since_epoch(platform::Clock& clock) {
  auto since_epoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(clock.system_now().time_since_epoch())
          .count();
  // A negative count cast to unsigned would wrap round to a huge number.
  return since_epoch < 0 ? 0ULL : static_cast<unsigned long long>(since_epoch);
}

// Searches every owner, with or without a window, because two owners whose hashes share their
// first four bytes also share a prefix.
bool held(const BrowserState& state, std::string_view handle) {
  for (const auto& [owner, record] : state.owners) {
    for (const auto& tab : record.tabs) {
      if (tab.handle == handle) return true;
    }
  }
  return false;
}

}  // namespace

std::string new_handle(std::string_view owner, platform::Clock& clock) {
  return fmt::format("{}{:x}", owner_part(owner), nanos_since_epoch(clock));
}

std::string unused_handle(const BrowserState& state, std::string_view owner,
                          platform::Clock& clock) {
  const auto prefix = owner_part(owner);
  // If the handles for times 0x10 and 0x11 are both held, the third pass returns the one ending in
  // "12".
  for (auto nanos = nanos_since_epoch(clock);; ++nanos) {
    auto handle = fmt::format("{}{:x}", prefix, nanos);
    if (!held(state, handle)) return handle;
  }
}

std::expected<ResolvedTab, std::string> resolve(const BrowserState& state,
                                                std::string_view handle) {
  bool any_window = false;
  for (const auto& [owner, record] : state.owners) {
    // Tabs of an owner without a window are not found, even if their handle matches.
    if (!record.window) continue;
    any_window = true;
    for (std::size_t i = 0; i < record.tabs.size(); ++i) {
      // The third entry, at i = 2, is tab 3.
      if (record.tabs[i].handle == handle)
        return ResolvedTab{owner, *record.window, static_cast<std::int64_t>(i + 1)};
    }
  }
  if (!any_window)
    return std::unexpected(std::string("No browser window is open yet — open a page first."));
  return std::unexpected(std::string(tab_gone));
}

std::vector<TabEntry> list_tabs_for(const BrowserState& state,
                                    const std::optional<std::string>& owner) {
  // An empty owner lists everyone's tabs, although the empty text can be a key of its own.
  if (owner && !owner->empty()) {
    auto found = state.owners.find(*owner);
    return found == state.owners.end() ? std::vector<TabEntry>{} : found->second.tabs;
  }
  std::vector<TabEntry> all;
  for (const auto& [name, record] : state.owners)
    all.insert(all.end(), record.tabs.begin(), record.tabs.end());
  return all;
}

std::string field_str(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  // A null or a number under the key also gives the empty text, so callers can't tell these from a
  // missing key.
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

}  // namespace olvy_os::local::browser
