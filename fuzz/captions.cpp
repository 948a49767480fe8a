// The caption parser over any text: the watch page, the player answer and the
// timed-text document all come from the network.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "local/youtube_captions/captions.hpp"

namespace captions = olvy_os::local::youtube_captions;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)captions::html_unescape(text);
  (void)captions::extract_innertube_api_key(text);
  (void)captions::extract_between(text, "<text", "</text>");
  (void)captions::attr_value(text, "start");

  auto lines = captions::parse_caption_xml(text);
  // A small cap, so cutting at a whole cue is reached by short inputs.
  const auto capped = captions::join_and_cap(lines, 64);
  if (capped.lines.size() > lines.size()) std::abort();

  auto player = nlohmann::json::parse(text, nullptr, false);
  if (!player.is_discarded()) {
    if (auto tracks = captions::extract_caption_tracks(player, "dQw4w9WgXcQ")) {
      const auto chosen = captions::choose_track(*tracks);
      if (chosen.has_value() != !tracks->empty()) std::abort();
      if (chosen && *chosen >= tracks->size()) std::abort();
    }
  }
  return 0;
}
