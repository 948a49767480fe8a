#pragma once

#include <nlohmann/json.hpp>

// Plain geometry in global display points: origin at the top-left corner of the
// main display, y growing downward.
namespace olvy_os::platform {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// {"x", "y", "w", "h"} in this order.
void to_json(nlohmann::ordered_json& out, const Rect& rect);
void to_json(nlohmann::json& out, const Rect& rect);

}  // namespace olvy_os::platform
