/*
 * Turns one cached frame into JSON with a fixed key order, leaving out the picture or the refusal
 * when absent and never writing the fingerprint.
 */
#include "local/watch/frames.hpp"

namespace olvy_os::local::watch {

void to_json(nlohmann::ordered_json& out, const CachedFrame& frame) {
  out = nlohmann::ordered_json::object();
  out["monitor"] = frame.monitor;
  out["label"] = frame.label;
  if (frame.png_base64) out["png_base64"] = *frame.png_base64;
  out["width"] = frame.width;
  out["height"] = frame.height;
  if (frame.refused) out["refused"] = *frame.refused;
  out["captured_at_ms"] = frame.captured_at_ms;
  out["change_seq"] = frame.change_seq;
}

}  // namespace olvy_os::local::watch
