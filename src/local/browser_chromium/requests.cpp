/*
 * Sends a request to the linked extension as JSON under a fresh id and parks the calling coroutine
 * on a reply slot until deliver matches the answer's id to a pending entry and passes it on. Page
 * scripts travel the same way through eval, while chromium_rails runs the action gates apart from
 * it. The tab registry sits in the same locked relay state: resolve and owner_of read it,
 * reconcile realigns it and a tab-gone error prunes it. The lock is released before sending,
 * waiting or running the gates.
 */
#include "local/browser_chromium/requests.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/driving.hpp"
#include "local/browser_js/js_str.hpp"
#include "local/browser_js/script_template.hpp"
#include "local/browser_js/snippets.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

constexpr std::string_view log_target = "olvy_os::local::browser_chromium";

std::string op_of(const nlohmann::json& message) {
  auto it = message.find("op");
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string("?");
}

void forget(const command::App& app, std::uint64_t id) {
  // Declared before the lock so that it is destroyed after it: locals go in reverse order, and
  // destroying the sender is what closes the slot.
  std::optional<ReplySender> sender;
  auto locked = relay(app);
  if (auto it = locked->pending.find(id); it != locked->pending.end()) {
    sender.emplace(std::move(it->second));
    locked->pending.erase(it);
  }
  // A removed entry closes its slot after the lock, unanswered; nobody waits on it.
}

}  // namespace

std::optional<std::int64_t> int64_member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  // Tested first because is_number_integer is also true for unsigned values, and reading one above
  // the signed maximum as int64 would wrap: 9223372036854775808 must answer nothing, not a
  // negative number.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

void to_json(nlohmann::ordered_json& out, const TabEntry& tab) {
  out = nlohmann::ordered_json{{"handle", tab.handle}, {"url", tab.url}};
}

void to_json(nlohmann::ordered_json& out, const OpenResult& opened) {
  out = nlohmann::ordered_json{{"handle", opened.handle}, {"result", opened.result}};
}

asio::awaitable<command::Result<nlohmann::json>> request(const command::App& app,
                                                         nlohmann::json message) {
  auto& server = relay_server(app);
  const std::uint64_t id = server.next_id.fetch_add(1);
  message["id"] = id;

  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ReplySlot>(executor);
  Sender sender;
  {
    // The link check and the registration share one lock, and the entry is in place before
    // anything is sent, so even an immediate reply finds its slot. The sender is copied out to let
    // the send run unlocked.
    auto locked = relay(app);
    if (!locked->sender) co_return std::unexpected(std::string(not_linked_sentence));
    sender = *locked->sender;
    locked->pending.insert_or_assign(id, ReplySender(slot));
  }

  // Text that is not UTF-8 (a caller's script) goes out with U+FFFD in its
  // place rather than failing after the request was registered.
  if (!sender->send(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
    forget(app, id);
    co_return std::unexpected(std::string(not_linked_sentence));
  }
  sender.reset();
  const auto tab_id = int64_member(message, "tabId");

  const auto outcome = co_await slot->wait_for(server.request_wait.load());
  if (outcome == ReplySlot::Outcome::timed_out) {
    // With the entry gone, an answer that arrives later finds no match in deliver and is dropped.
    forget(app, id);
    log::warn(log_target,
              fmt::format("[browser] extension did not answer in time (op={})", op_of(message)));
    co_return std::unexpected(std::string("The browser extension did not answer in time."));
  }
  if (outcome == ReplySlot::Outcome::closed) {
    log::warn(log_target,
              fmt::format("[browser] extension disconnected mid-action (op={})", op_of(message)));
    co_return std::unexpected(std::string("The browser extension disconnected mid-action."));
  }

  const nlohmann::json& reply = slot->message();
  // Failure takes a literal false: a reply with no ok, or with ok set to null or 0, counts as
  // success.
  if (auto ok = reply.find("ok"); ok != reply.end() && *ok == false) {
    auto error = reply.find("error");
    std::string text = error != reply.end() && error->is_string() ? error->get<std::string>()
                                                                  : "The browser refused that.";
    // A lost tab is recognised by the error's wording, and only when the request named an integer
    // tabId; other errors pass through unchanged. Every entry with that tab id is dropped, so
    // resolve stops answering its handle.
    if (tab_id && (text.find("No tab with id") != std::string::npos ||
                   text.find("No window with id") != std::string::npos)) {
      {
        auto locked = relay(app);
        std::erase_if(locked->tabs, [&](const TabEntry& tab) { return tab.tab_id == *tab_id; });
      }
      co_return std::unexpected(fmt::format(
          "That tab is gone — the browser closed or replaced it ({}). List tabs and try again.",
          text));
    }
    co_return std::unexpected(std::move(text));
  }
  auto result = reply.find("result");
  co_return result == reply.end() ? nlohmann::json(nullptr) : *result;
}

void deliver(const command::App& app, const nlohmann::json& message) {
  if (!message.is_object()) return;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return;
  // Negative ids are refused before the unsigned read, where -1 would turn into
  // 18446744073709551615.
  if (!id->is_number_unsigned() && id->get<std::int64_t>() < 0) return;
  const auto key = id->get<std::uint64_t>();
  std::optional<ReplySender> waiting;
  {
    auto locked = relay(app);
    auto it = locked->pending.find(key);
    if (it == locked->pending.end()) return;
    // Taking the entry out under the lock ties one reply to one request: a second message with the
    // same id finds nothing. The send itself waits until the lock is released.
    waiting.emplace(std::move(it->second));
    locked->pending.erase(it);
  }
  waiting->send(message);
}

asio::awaitable<command::Result<std::string>> eval(const command::App& app, std::int64_t tab_id,
                                                   std::string script) {
  nlohmann::json message;
  message["op"] = "eval";
  message["tabId"] = tab_id;
  message["js"] = std::move(script);
  auto value = co_await request(app, std::move(message));
  if (!value) co_return std::unexpected(std::move(value.error()));
  if (value->is_string()) co_return value->get<std::string>();
  co_return value->dump();
}

asio::awaitable<command::Result<void>> chromium_rails(const command::App& app,
                                                      std::string action_label) {
  BrowserKind kind;
  {
    auto locked = relay(app);
    if (!locked->sender) co_return std::unexpected(std::string(not_linked_sentence));
    kind = locked->browser;
  }
  // The browser kind was copied under the lock, so the gate can take its time on the blocking pool
  // without holding the relay. A refusal by the rails check skips the application gate, and a
  // standard exception becomes an ordinary error.
  auto gate = [&app, kind, label = std::move(action_label)]() -> command::Result<void> {
    try {
      if (auto rails = act::act_rails_check(app); !rails) return rails;
      return act::ensure_app_drivable(app, std::string(bundle_id(kind)), display_name(kind), label,
                                      std::nullopt);
    } catch (const std::exception&) {
      return std::unexpected(std::string("The action gate did not finish."));
    }
  };
  co_return co_await app.runtime().run_blocking(std::move(gate));
}

command::Result<std::int64_t> resolve(const command::App& app, std::string_view handle) {
  auto locked = relay(app);
  for (const auto& tab : locked->tabs) {
    if (tab.handle == handle) return tab.tab_id;
  }
  return std::unexpected(
      std::string("That tab is gone (or was never ours). List tabs and try again."));
}

// An empty string means the tab has no owner; nothing at all means the handle is unknown.
std::optional<std::string> owner_of(const command::App& app, std::string_view handle) {
  auto locked = relay(app);
  for (const auto& tab : locked->tabs) {
    if (tab.handle == handle) return tab.owner;
  }
  return std::nullopt;
}

command::Result<void> check_url(std::string_view url) {
  const std::string folded = text::ascii_lower(text::trim(url));
  if (folded.starts_with("http://") || folded.starts_with("https://")) return {};
  return std::unexpected(std::string("Only http(s) pages are opened — no custom schemes."));
}

std::string new_handle(std::chrono::system_clock::time_point now) {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // A time before the epoch counts as 0 and gives c-0; 255 nanoseconds give c-ff.
  return fmt::format("c-{:x}", since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch));
}

std::string new_handle(const command::App& app) {
  return new_handle(app.machine().clock.system_now());
}

void reconcile(Relay& relay, const nlohmann::json& items) {
  // Anything but an array leaves the registry alone, whereas an empty array means no live tabs and
  // clears it.
  if (!items.is_array()) return;
  for (const auto& item : items) {
    const auto replaces = int64_member(item, "replaces");
    const auto tab_id = int64_member(item, "tabId");
    if (!replaces || !tab_id) continue;
    // Replacements must be applied before the removal below. With an entry on tab 7 and an item
    // replacing 7 by 9, the entry moves to 9 and is kept; in the other order it could match no
    // live item and be erased.
    for (auto& tab : relay.tabs) {
      if (tab.tab_id == *replaces) tab.tab_id = *tab_id;
    }
  }
  std::erase_if(relay.tabs, [&items](const TabEntry& tab) {
    return std::none_of(items.begin(), items.end(), [&tab](const nlohmann::json& item) {
      return int64_member(item, "tabId") == tab.tab_id;
    });
  });
  for (auto& tab : relay.tabs) {
    for (const auto& item : items) {
      if (int64_member(item, "tabId") != tab.tab_id) continue;
      // The first item with the tab's id decides; if it has no string URL, the old one stays.
      if (auto url = item.find("url"); url != item.end() && url->is_string()) {
        tab.url = url->get<std::string>();
      }
      break;
    }
  }
}

std::string rect_probe(std::optional<std::string_view> element_ref,
                       std::optional<std::string_view> selector,
                       std::optional<std::string_view> text) {
  const std::string ref_literal = browser_js::js_str_or_null(element_ref);
  const std::string selector_literal = browser_js::js_str_or_null(selector);
  const std::string text_literal = browser_js::js_str_or_null(text);
  return browser_js::fill_slots(
      browser_js::rect_probe_template(),
      {{"REF", ref_literal}, {"SELECTOR", selector_literal}, {"TEXT", text_literal}});
}

}  // namespace olvy_os::local::browser_chromium
