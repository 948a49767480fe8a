/*
 * Hands one blocking caption fetch to the runtime's pool and awaits its result, with the fetch
 * wrapped in a guarded call that carries its own failure label.
 */
#include "local/youtube_captions/commands.hpp"

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/youtube_captions/fetch.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::youtube_captions::commands {

asio::awaitable<command::Result<CaptionsResult>> local_youtube_captions(
    const command::CommandContext& ctx, std::string video_id) {
  // The closure owns the id, because fetch_captions only views it.
  auto work = [video_id = std::move(video_id)]() -> command::Result<CaptionsResult> {
    return command::guarded("Reading the captions failed",
                            [&] { return fetch_captions(video_id); });
  };
  co_return co_await ctx.app.runtime().run_blocking(std::move(work));
}

}  // namespace olvy_os::local::youtube_captions::commands
