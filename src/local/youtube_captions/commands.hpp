#pragma once

#include <string>

#include "command/context.hpp"
#include "local/youtube_captions/captions.hpp"
#include "runtime/asio.hpp"

namespace olvy_os::local::youtube_captions::commands {

// The captions of a YouTube video; the requests run on the blocking pool.
asio::awaitable<command::Result<CaptionsResult>> local_youtube_captions(
    const command::CommandContext& ctx, std::string video_id);

}  // namespace olvy_os::local::youtube_captions::commands
