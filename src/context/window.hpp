#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The one window declared at build time. Every other window (detached panels,
// sign-in windows) is opened at run time by the interface.
namespace olvy_os::context {

enum class TitleBarStyle { visible, transparent, overlay };

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// How a window is made: the one declared here, and every window the shell
// opens. Sizes are logical pixels. Settings the shell leaves at its defaults
// (user agent, theme, developer tools, zoom keys, proxy, data folder,
// background throttling) have no field here.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  // a page of the asset table, or an absolute address
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  // The top-left corner in logical pixels; the window manager places it when absent.
  std::optional<int> x;
  std::optional<int> y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorated = true;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool hidden_title = false;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  // Off, so files dropped on the window reach the page as ordinary drop events.
  bool drag_drop_enabled = false;
  Rgba background_color{255, 255, 255, 255};  // the window's and the web view's
  // Read only by a Windows web view; carried so every window the interface
  // opens can pass the same value.
  std::string additional_browser_args;
};

// Extra web-view arguments every interface window carries (113 characters).
inline constexpr std::string_view additional_browser_args =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --ignore-gpu-blocklist "
    "--enable-unsafe-swiftshader";
static_assert(additional_browser_args.size() == 113);

// The window "main": 1440 x 900, at least 1024 x 680, centred, opaque black.
WindowConfig main_window();

}  // namespace olvy_os::context
