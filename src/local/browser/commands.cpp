/*
 * Turns command calls into calls on the page and element bodies of the enclosing namespace,
 * handing each the App from its context. Most bodies answer std::expected and run inside
 * command::guarded with one shared failure text; the tab list and the media check answer plain
 * values and are called directly. No state is kept here: handles, owners and windows sit in the
 * registry that the bodies reach through the App. The lambdas capture their arguments by
 * reference, so they have to finish before the command function returns.
 */
#include "local/browser/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/browser/elements.hpp"
#include "local/browser/pages.hpp"

namespace olvy_os::local::browser::commands {
namespace {

// The general failure text handed to guarded. A body's own error sentence, such as the refusal of
// a bad URL, travels separately in its std::expected.
constexpr std::string_view failed = "Safari automation failed";

}  // namespace

// An absent owner is passed on as absent; open_page then files the tab under the empty owner name.
command::Result<OpenResult> browser_open_page(const command::CommandContext& ctx, std::string url,
                                              bool background, command::opt<std::string> owner) {
  return command::guarded(failed, [&] { return open_page(ctx.app, url, background, owner); });
}

command::Result<std::string> browser_navigate(const command::CommandContext& ctx,
                                              std::string handle, std::string url) {
  return command::guarded(failed, [&] { return navigate(ctx.app, handle, url); });
}

// Can hold its thread for about 20 seconds, because wait_for_load polls until the page is complete
// or the time is up.
command::Result<std::string> browser_wait_for_load(const command::CommandContext& ctx,
                                                   std::string handle) {
  return command::guarded(failed, [&] { return wait_for_load(ctx.app, handle); });
}

command::Result<std::string> browser_go_back(const command::CommandContext& ctx,
                                             std::string handle) {
  return command::guarded(failed, [&] { return go_back(ctx.app, handle); });
}

// The handle alone picks the tab. The owner serves as a check: a non-empty one that differs from
// the tab's owner is refused.
command::Result<std::string> browser_show_tab(const command::CommandContext& ctx,
                                              std::string handle, command::opt<std::string> owner) {
  return command::guarded(failed, [&] { return show_tab(ctx.app, handle, owner); });
}

command::Result<std::string> browser_close_tab(const command::CommandContext& ctx,
                                               std::string handle) {
  return command::guarded(failed, [&] { return close_tab(ctx.app, handle); });
}

command::Result<std::vector<TabEntry>> browser_list_tabs(const command::CommandContext& ctx,
                                                         command::opt<std::string> owner) {
  // list_tabs has no error path, so its vector becomes a successful Result directly.
  return list_tabs(ctx.app, owner);
}

command::Result<CurrentPage> browser_current_page(const command::CommandContext& ctx) {
  return command::guarded(failed, [&] { return current_page(ctx.app); });
}

command::Result<MediaPlaying> browser_media_playing(const command::CommandContext& ctx) {
  // Tabs that cannot be probed are skipped inside media_playing, which leaves no error to report
  // here.
  return media_playing(ctx.app);
}

command::Result<std::string> browser_click(const command::CommandContext& ctx, std::string handle,
                                           command::opt<std::string> element_ref,
                                           command::opt<std::string> selector,
                                           command::opt<std::string> text,
                                           command::opt<bool> native,
                                           command::opt<std::string> actor) {
  return command::guarded(failed, [&] {
    // An absent native flag counts as false, which means a page click first and a native press
    // only when the page state did not change.
    return click(ctx.app, handle, element_ref, selector, text, native.value_or(false), actor);
  });
}

command::Result<std::string> browser_fill(const command::CommandContext& ctx, std::string handle,
                                          std::string fields, command::opt<std::string> actor) {
  // The fields stay JSON text up to this point; fill parses them and refuses anything but an array
  // before Safari is touched.
  return command::guarded(failed, [&] { return fill(ctx.app, handle, fields, actor); });
}

command::Result<std::string> browser_select(const command::CommandContext& ctx, std::string handle,
                                            command::opt<std::string> element_ref,
                                            command::opt<std::string> selector, std::string value) {
  return command::guarded(failed,
                          [&] { return select(ctx.app, handle, element_ref, selector, value); });
}

command::Result<std::string> browser_hover(const command::CommandContext& ctx, std::string handle,
                                           command::opt<std::string> element_ref,
                                           command::opt<std::string> selector,
                                           command::opt<std::string> text) {
  return command::guarded(failed,
                          [&] { return hover(ctx.app, handle, element_ref, selector, text); });
}

command::Result<std::string> browser_scroll(const command::CommandContext& ctx, std::string handle,
                                            std::int64_t dy) {
  return command::guarded(failed, [&] { return scroll(ctx.app, handle, dy); });
}

command::Result<std::string> browser_set_viewport(const command::CommandContext& ctx,
                                                  std::string handle, std::uint32_t width,
                                                  std::uint32_t height) {
  // Sizes out of range are not refused here or below: set_viewport clamps them, so a width of 100
  // becomes 320.
  return command::guarded(failed, [&] { return set_viewport(ctx.app, handle, width, height); });
}

command::Result<std::string> browser_handle_dialog(const command::CommandContext& ctx,
                                                   std::string handle, std::string action,
                                                   command::opt<std::string> prompt_text) {
  return command::guarded(failed,
                          [&] { return handle_dialog(ctx.app, handle, action, prompt_text); });
}

command::Result<std::string> browser_press_keys(const command::CommandContext& ctx,
                                                std::string handle, std::vector<std::string> keys) {
  // The list is handed on as strings; press_keys refuses an empty one and encodes the rest as JSON
  // for the page.
  return command::guarded(failed, [&] { return press_keys(ctx.app, handle, keys); });
}

command::Result<std::string> browser_evaluate(const command::CommandContext& ctx,
                                              std::string handle, std::string script) {
  return command::guarded(failed, [&] { return evaluate(ctx.app, handle, script); });
}

command::Result<std::string> browser_find_element(const command::CommandContext& ctx,
                                                  std::string handle, std::string query) {
  return command::guarded(failed, [&] { return find_element(ctx.app, handle, query); });
}

command::Result<std::string> browser_read_page(const command::CommandContext& ctx,
                                               std::string handle) {
  return command::guarded(failed, [&] { return read_page(ctx.app, handle); });
}

command::Result<std::string> browser_read_console(const command::CommandContext& ctx,
                                                  std::string handle) {
  return command::guarded(failed, [&] { return read_console(ctx.app, handle); });
}

}  // namespace olvy_os::local::browser::commands
