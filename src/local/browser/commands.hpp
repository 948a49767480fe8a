#pragma once

#include <string>
#include <vector>

#include "command/context.hpp"
#include "local/browser/records.hpp"
#include "local/browser/registry.hpp"

// The Safari page and tab commands. The gated rows run the driving gate's
// rails check on the runtime's thread; these bodies run on the blocking pool
// and pass the application gate first.
namespace olvy_os::local::browser::commands {

command::Result<OpenResult> browser_open_page(const command::CommandContext& ctx, std::string url,
                                              bool background, command::opt<std::string> owner);
command::Result<std::string> browser_navigate(const command::CommandContext& ctx,
                                              std::string handle, std::string url);
command::Result<std::string> browser_wait_for_load(const command::CommandContext& ctx,
                                                   std::string handle);
command::Result<std::string> browser_go_back(const command::CommandContext& ctx,
                                             std::string handle);
command::Result<std::string> browser_show_tab(const command::CommandContext& ctx,
                                              std::string handle, command::opt<std::string> owner);
command::Result<std::string> browser_close_tab(const command::CommandContext& ctx,
                                               std::string handle);

// Never fails. Blocking pool: it tests every registered window under the lock.
command::Result<std::vector<TabEntry>> browser_list_tabs(const command::CommandContext& ctx,
                                                         command::opt<std::string> owner);

// After the rails check alone.
command::Result<CurrentPage> browser_current_page(const command::CommandContext& ctx);

// Never fails. Blocking pool: one page probe per registered tab.
command::Result<MediaPlaying> browser_media_playing(const command::CommandContext& ctx);

}  // namespace olvy_os::local::browser::commands
