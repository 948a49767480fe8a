#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"
#include "local/browser_chromium/relay.hpp"
#include "local/browser_chromium/tabs.hpp"
#include "runtime/asio.hpp"

// The Chromium commands: the relay's link status and pairing code, the page
// and tab commands and the element commands. Every one but the status starts
// the relay when it is not listening yet; the acting ones pass the gate of
// the linked browser before they look at a handle.
namespace olvy_os::local::browser_chromium::commands {

// Whether an extension is linked, and which browser; starts nothing.
command::Result<RelayStatus> chromium_status(const command::CommandContext& ctx);

// Starts the relay if it is not listening yet and answers the pairing code.
asio::awaitable<command::Result<std::string>> chromium_pairing_code(
    const command::CommandContext& ctx);

// Pages and tabs.
asio::awaitable<command::Result<OpenResult>> chromium_open_page(const command::CommandContext& ctx,
                                                                std::string url, bool background,
                                                                command::opt<std::string> owner);
asio::awaitable<command::Result<std::string>> chromium_navigate(const command::CommandContext& ctx,
                                                                std::string handle,
                                                                std::string url);
// The load state once it reads "complete", or the last one seen at the deadline.
asio::awaitable<command::Result<std::string>> chromium_wait_for_load(
    const command::CommandContext& ctx, std::string handle);
asio::awaitable<command::Result<std::string>> chromium_go_back(const command::CommandContext& ctx,
                                                               std::string handle);
asio::awaitable<command::Result<std::string>> chromium_show_tab(const command::CommandContext& ctx,
                                                                std::string handle,
                                                                command::opt<std::string> owner);
asio::awaitable<command::Result<std::string>> chromium_close_tab(const command::CommandContext& ctx,
                                                                 std::string handle);
asio::awaitable<command::Result<std::vector<TabEntry>>> chromium_list_tabs(
    const command::CommandContext& ctx, command::opt<std::string> owner);
// {"browser", "title", "url"} of the user's front tab; the action rails alone.
asio::awaitable<command::Result<nlohmann::json>> chromium_current_page(
    const command::CommandContext& ctx);

// Elements of one tab. Each answers the page script's JSON text unchanged,
// except the click's trusted fallback and the viewport's measured size.
asio::awaitable<command::Result<std::string>> chromium_click(
    const command::CommandContext& ctx, std::string handle, command::opt<std::string> element_ref,
    command::opt<std::string> selector, command::opt<std::string> text, command::opt<bool> native);
asio::awaitable<command::Result<std::string>> chromium_fill(const command::CommandContext& ctx,
                                                            std::string handle, std::string fields);
asio::awaitable<command::Result<std::string>> chromium_select(const command::CommandContext& ctx,
                                                              std::string handle,
                                                              command::opt<std::string> element_ref,
                                                              command::opt<std::string> selector,
                                                              std::string value);
asio::awaitable<command::Result<std::string>> chromium_scroll(const command::CommandContext& ctx,
                                                              std::string handle, std::int64_t dy);
asio::awaitable<command::Result<std::string>> chromium_read_page(const command::CommandContext& ctx,
                                                                 std::string handle);
asio::awaitable<command::Result<std::string>> chromium_set_viewport(
    const command::CommandContext& ctx, std::string handle, std::uint32_t width,
    std::uint32_t height);
asio::awaitable<command::Result<std::string>> chromium_handle_dialog(
    const command::CommandContext& ctx, std::string handle, std::string action,
    command::opt<std::string> prompt_text);
asio::awaitable<command::Result<std::string>> chromium_read_console(
    const command::CommandContext& ctx, std::string handle);
asio::awaitable<command::Result<std::string>> chromium_press_keys(
    const command::CommandContext& ctx, std::string handle, std::vector<std::string> keys);
asio::awaitable<command::Result<std::string>> chromium_hover(const command::CommandContext& ctx,
                                                             std::string handle,
                                                             command::opt<std::string> element_ref,
                                                             command::opt<std::string> selector,
                                                             command::opt<std::string> text);
asio::awaitable<command::Result<std::string>> chromium_evaluate(const command::CommandContext& ctx,
                                                                std::string handle,
                                                                std::string script);
asio::awaitable<command::Result<std::string>> chromium_find_element(
    const command::CommandContext& ctx, std::string handle, std::string query);

}  // namespace olvy_os::local::browser_chromium::commands
