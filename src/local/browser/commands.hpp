/*
 * Declares the calls that open, move, read and act on Safari tabs, where a string handle names the
 * tab. A handle comes from browser_open_page or from the entries of browser_list_tabs, and the
 * other tab commands look it up again on each call, so it stops working once its tab is closed or
 * its window's tab count no longer matches the registry. A usual course is to open a page, wait
 * for it to load, read it or find an element, and then act.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command/context.hpp"
#include "local/browser/records.hpp"
#include "local/browser/registry.hpp"

// The Safari page and tab commands. The gated rows run the driving gate's
// rails check on the runtime's thread; these bodies run on the blocking pool
// and pass the application gate first.
namespace olvy_os::local::browser::commands {

// Takes http and https URLs only. With background set, the window is not raised and the new tab is
// not selected; the result carries the new handle either way.
command::Result<OpenResult> browser_open_page(const command::CommandContext& ctx, std::string url,
                                              bool background, command::opt<std::string> owner);
// Answers as soon as Safari has taken the new URL, not when the page is there; follow it with
// browser_wait_for_load before reading.
command::Result<std::string> browser_navigate(const command::CommandContext& ctx,
                                              std::string handle, std::string url);
// Running out of time is not an error in itself: the last load state read from the page is
// answered, so the caller has to look at the text.
command::Result<std::string> browser_wait_for_load(const command::CommandContext& ctx,
                                                   std::string handle);
command::Result<std::string> browser_go_back(const command::CommandContext& ctx,
                                             std::string handle);
// An absent or empty owner skips the ownership check.
command::Result<std::string> browser_show_tab(const command::CommandContext& ctx,
                                              std::string handle, command::opt<std::string> owner);
// Later tabs in the same window move down one place, but their handles stay valid because numbers
// are worked out from the registry.
command::Result<std::string> browser_close_tab(const command::CommandContext& ctx,
                                               std::string handle);

// Never fails. Blocking pool: it tests every registered window under the lock.
command::Result<std::vector<TabEntry>> browser_list_tabs(const command::CommandContext& ctx,
                                                         command::opt<std::string> owner);

// After the rails check alone.
command::Result<CurrentPage> browser_current_page(const command::CommandContext& ctx);

// Never fails. Blocking pool: one page probe per registered tab.
command::Result<MediaPlaying> browser_media_playing(const command::CommandContext& ctx);

// The element commands run wholly on the blocking pool: their argument
// refusals come before the driving gate, so they take no rate slot.
command::Result<std::string> browser_click(const command::CommandContext& ctx, std::string handle,
                                           command::opt<std::string> element_ref,
                                           command::opt<std::string> selector,
                                           command::opt<std::string> text,
                                           command::opt<bool> native,
                                           command::opt<std::string> actor);
// Takes a JSON array of objects with a selector and a value. One refused row does not fail the
// call; the outcome stands in the answered rows.
command::Result<std::string> browser_fill(const command::CommandContext& ctx, std::string handle,
                                          std::string fields, command::opt<std::string> actor);
// Needs an element ref or a selector; unlike click and hover, it does not take visible text.
command::Result<std::string> browser_select(const command::CommandContext& ctx, std::string handle,
                                            command::opt<std::string> element_ref,
                                            command::opt<std::string> selector, std::string value);
command::Result<std::string> browser_hover(const command::CommandContext& ctx, std::string handle,
                                           command::opt<std::string> element_ref,
                                           command::opt<std::string> selector,
                                           command::opt<std::string> text);
command::Result<std::string> browser_scroll(const command::CommandContext& ctx, std::string handle,
                                            std::int64_t dy);
command::Result<std::string> browser_set_viewport(const command::CommandContext& ctx,
                                                  std::string handle, std::uint32_t width,
                                                  std::uint32_t height);
// Arms the answer to a dialog. The action must be exactly accept or dismiss.
command::Result<std::string> browser_handle_dialog(const command::CommandContext& ctx,
                                                   std::string handle, std::string action,
                                                   command::opt<std::string> prompt_text);
command::Result<std::string> browser_press_keys(const command::CommandContext& ctx,
                                                std::string handle, std::vector<std::string> keys);
// A script that touches cookies or site storage is refused before it reaches the page.
command::Result<std::string> browser_evaluate(const command::CommandContext& ctx,
                                              std::string handle, std::string script);
command::Result<std::string> browser_find_element(const command::CommandContext& ctx,
                                                  std::string handle, std::string query);
command::Result<std::string> browser_read_page(const command::CommandContext& ctx,
                                               std::string handle);
command::Result<std::string> browser_read_console(const command::CommandContext& ctx,
                                                  std::string handle);

}  // namespace olvy_os::local::browser::commands
