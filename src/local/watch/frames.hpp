#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace olvy_os::platform {
class Clock;
}

// The latest picture of one monitor as a screen-watching session keeps it.
namespace olvy_os::local::watch {

struct CachedFrame {
  std::size_t monitor = 0;
  std::string label;
  std::optional<std::string> png_base64;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> refused;
  std::uint64_t captured_at_ms = 0;  // the last tick that saw this picture
  std::uint64_t change_seq = 0;      // 0 until merged into a session
  std::uint64_t fingerprint = 0;     // never serialized
};

// monitor, label, png_base64 (when present), width, height, refused (when
// present), captured_at_ms, change_seq.
void to_json(nlohmann::ordered_json& out, const CachedFrame& frame);

// The frames that have an image when the session is active and its newest
// frame is at most `max_age_ms` old on `clock`; nothing otherwise.
std::optional<std::vector<CachedFrame>> fresh_frames(std::uint64_t max_age_ms,
                                                     platform::Clock& clock);

}  // namespace olvy_os::local::watch
