#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command/context.hpp"
#include "local/browser_chromium/relay.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::command {
class App;
}

// Requests to the linked extension and the registry of the tabs it opened for
// us, with the helpers every Chromium command shares.
namespace olvy_os::local::browser_chromium {

inline constexpr std::string_view not_linked_sentence =
    "No Chromium browser is linked yet. Install the Olvy OS browser extension and pair it with the "
    "6-digit code the app shows, then try again.";

// Sends `message` (an object without "id") to the linked extension and answers
// its reply's "result" (null when missing), or a sentence: not linked, no
// answer in time, disconnected, the browser's own error, or tab gone (which
// also drops the tab from the registry).
asio::awaitable<command::Result<nlohmann::json>> request(const command::App& app,
                                                         nlohmann::json message);

// Hands one message from the extension to the request waiting for its id.
// Ids must be JSON integers from 0 up; anything else is dropped.
void deliver(const command::App& app, const nlohmann::json& message);

// Runs `script` in the tab and answers its value: a string as it is, any
// other value as its JSON text.
asio::awaitable<command::Result<std::string>> eval(const command::App& app, std::int64_t tab_id,
                                                   std::string script);

// The gate of an action on the linked browser: linked at all, then the
// driving gate and the application gate for that browser, on the blocking pool.
asio::awaitable<command::Result<void>> chromium_rails(const command::App& app,
                                                      std::string action_label);

// The browser's tab id of a handle, from the first entry with it.
command::Result<std::int64_t> resolve(const command::App& app, std::string_view handle);
// The owner of the first entry with the handle, when there is one.
std::optional<std::string> owner_of(const command::App& app, std::string_view handle);

// An integer member of a message or answer that fits a signed 64-bit number;
// fractions, text and anything larger are not.
std::optional<std::int64_t> int64_member(const nlohmann::json& object, const char* key);

// Only http and https pages are opened; the caller sends the URL as given.
command::Result<void> check_url(std::string_view url);

// "c-" and the time's nanoseconds since the epoch in lowercase hex.
std::string new_handle(std::chrono::system_clock::time_point now);
std::string new_handle(const command::App& app);

// Realigns the registry with the extension's live-tab items: replaced tabs
// follow their replacement, closed tabs go, URLs are refreshed. Never adds.
// The caller holds the relay lock.
void reconcile(Relay& relay, const nlohmann::json& items);

// The rect-probe script for an element by ref, selector or visible text.
std::string rect_probe(std::optional<std::string_view> element_ref,
                       std::optional<std::string_view> selector,
                       std::optional<std::string_view> text);

}  // namespace olvy_os::local::browser_chromium
