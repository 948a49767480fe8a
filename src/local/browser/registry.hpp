#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class Clock;
}

// The windows and tabs the host opened in Safari, per owner (the companion
// that asked; the empty text is an owner too). Safari's own tab list is never
// read back: a registered tab's AppleScript number is its place in its
// owner's list plus one.
namespace olvy_os::local::browser {

struct TabEntry {
  std::string handle;
  std::string url;  // as the caller gave it; "about:blank" for a seed tab
  friend bool operator==(const TabEntry&, const TabEntry&) = default;
};

void to_json(nlohmann::ordered_json& out, const TabEntry& tab);

struct OwnerState {
  std::optional<std::int64_t> window;  // Safari's window id; no tabs without one
  std::vector<TabEntry> tabs;          // in window order
};

// The host's registry. Lock `mutex` around every use of `owners`; no owner
// is ever removed, only emptied. Iteration order is unspecified.
struct BrowserState {
  std::mutex mutex;
  std::unordered_map<std::string, OwnerState> owners;
};

// The host's registry.
BrowserState& browser_state(const command::App& app);

// "tab-", the first four bytes of SHA-256(owner) in hex, "-", the clock's
// nanoseconds since the Unix epoch in hex (0 before the epoch).
std::string new_handle(std::string_view owner, platform::Clock& clock);

// new_handle, its time moved on by a nanosecond at a time until no tab of the
// registry holds it: two handles made within one tick of a coarse clock must
// still differ. The caller holds the lock.
std::string unused_handle(const BrowserState& state, std::string_view owner,
                          platform::Clock& clock);

struct ResolvedTab {
  std::string owner;
  std::int64_t window = 0;
  std::int64_t tab_index = 0;  // 1-based
};

// The tab holding `handle`, among the owners that have a window. The caller
// holds the lock.
std::expected<ResolvedTab, std::string> resolve(const BrowserState& state, std::string_view handle);

// The owner's tabs when `owner` is given and not empty (none for an unknown
// owner), else every owner's. The caller holds the lock.
std::vector<TabEntry> list_tabs_for(const BrowserState& state,
                                    const std::optional<std::string>& owner);

// The string under `key`, or the empty text when it is absent or no string.
std::string field_str(const nlohmann::json& object, std::string_view key);

inline constexpr std::string_view tab_gone =
    "That tab is gone (or was never ours). List tabs and try again.";

}  // namespace olvy_os::local::browser
