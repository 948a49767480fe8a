/*
 * Fills in the main window's settings on top of the WindowConfig defaults, which still decide
 * every field not set here.
 */
#include "context/window.hpp"

#include "context/identity.hpp"

namespace olvy_os::context {

WindowConfig main_window() {
  WindowConfig w;
  w.label = std::string(main_window_label);
  w.create = true;
  w.url = "index.html";
  w.title = std::string(product_name);
  w.width = 1440;
  w.height = 900;
  w.min_width = 1024;
  w.min_height = 680;
  w.center = true;
  // This and the next setting equal today's defaults; stating them keeps this window unchanged if
  // a default moves.
  w.title_bar_style = TitleBarStyle::visible;
  w.drag_drop_enabled = false;
  w.background_color = Rgba{0, 0, 0, 255};
  w.additional_browser_args = std::string(additional_browser_args);
  return w;
}

}  // namespace olvy_os::context
