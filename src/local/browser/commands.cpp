#include "local/browser/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/browser/pages.hpp"

namespace olvy_os::local::browser::commands {
namespace {

constexpr std::string_view failed = "Safari automation failed";

}  // namespace

command::Result<OpenResult> browser_open_page(const command::CommandContext& ctx, std::string url,
                                              bool background, command::opt<std::string> owner) {
  return command::guarded(failed, [&] { return open_page(ctx.app, url, background, owner); });
}

command::Result<std::string> browser_navigate(const command::CommandContext& ctx,
                                              std::string handle, std::string url) {
  return command::guarded(failed, [&] { return navigate(ctx.app, handle, url); });
}

command::Result<std::string> browser_wait_for_load(const command::CommandContext& ctx,
                                                   std::string handle) {
  return command::guarded(failed, [&] { return wait_for_load(ctx.app, handle); });
}

command::Result<std::string> browser_go_back(const command::CommandContext& ctx,
                                             std::string handle) {
  return command::guarded(failed, [&] { return go_back(ctx.app, handle); });
}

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
  return list_tabs(ctx.app, owner);
}

command::Result<CurrentPage> browser_current_page(const command::CommandContext& ctx) {
  return command::guarded(failed, [&] { return current_page(ctx.app); });
}

command::Result<MediaPlaying> browser_media_playing(const command::CommandContext& ctx) {
  return media_playing(ctx.app);
}

}  // namespace olvy_os::local::browser::commands
