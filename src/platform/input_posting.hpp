#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"

namespace olvy_os::platform {

enum class MouseEventType { left_down, left_up, right_down, right_up, moved };

// "left_down", "left_up", "right_down", "right_up", "moved".
std::string_view mouse_event_name(MouseEventType type);

struct MouseEvent {
  MouseEventType type = MouseEventType::left_down;
  Point at;                      // global display points
  std::int64_t click_state = 1;  // 1 for a single click, 2 for the second of a double click
};

// A scroll-wheel event counted in lines: wheel 1 is vertical (positive up),
// wheel 2 horizontal (positive left).
struct ScrollEvent {
  Point at;
  std::int32_t wheel1 = 0;
  std::int32_t wheel2 = 0;
};

// Modifier flags as the system's event flags spell them.
namespace modifier {
inline constexpr std::uint64_t shift = 0x0002'0000;
inline constexpr std::uint64_t control = 0x0004'0000;
inline constexpr std::uint64_t option = 0x0008'0000;
inline constexpr std::uint64_t command = 0x0010'0000;
}  // namespace modifier

// The names of the flags set, in the order command, shift, option, control.
std::vector<std::string_view> modifier_names(std::uint64_t flags);

// One keyboard event. With a non-empty `text` the event carries that whole text
// as its Unicode string (the receiving application types it as given) and the
// key code is normally 0.
struct KeyEvent {
  std::uint16_t key_code = 0;
  bool key_down = true;
  std::uint64_t flags = 0;
  std::u16string text;
};

// Input events posted straight to one process, not to whatever is under the
// pointer. Each call returns false when the event could not be created, in
// which case nothing was posted. Any thread (the host posts from the blocking
// pool).
class InputPosting {
 public:
  virtual ~InputPosting() = default;

  virtual bool post_mouse(std::int32_t pid, const MouseEvent& event) = 0;
  virtual bool post_scroll(std::int32_t pid, const ScrollEvent& event) = 0;
  virtual bool post_key(std::int32_t pid, const KeyEvent& event) = 0;
};

}  // namespace olvy_os::platform
