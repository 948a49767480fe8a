#pragma once

#include <string>
#include <vector>

namespace olvy_os::shell {

// A menu entry: a command item with an id, a separator, or one of the
// platform's standard items (cut, copy, quit ...) named by `role`.
struct MenuItem {
  enum class Kind { item, separator, standard, submenu };
  Kind kind = Kind::item;
  std::string id;
  std::string label;
  std::string accelerator;         // "CmdOrCtrl+Shift+R"; empty for none
  std::string role;                // for standard items
  std::vector<MenuItem> children;  // for submenus
};

struct Menu {
  std::vector<MenuItem> submenus;  // each of kind submenu
};

}  // namespace olvy_os::shell
