/*
 * Turns rectangles into JSON objects; nlohmann finds both overloads by argument-dependent lookup,
 * so they belong in Rect's namespace.
 */
#include "platform/geometry.hpp"

namespace olvy_os::platform {

void to_json(nlohmann::ordered_json& out, const Rect& rect) {
  out = nlohmann::ordered_json{{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

void to_json(nlohmann::json& out, const Rect& rect) {
  out = nlohmann::json{{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}};
}

}  // namespace olvy_os::platform
