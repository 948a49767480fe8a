/*
 * Gives a facility its fixed hyphenated name. The switch has no default; a value with no case of
 * its own leaves it and gets "unknown".
 */
#include "shell/shell.hpp"

namespace olvy_os::shell {

std::string_view facility_name(Facility facility) {
  switch (facility) {
    case Facility::logging:
      return "logging";
    case Facility::single_instance:
      return "single-instance";
    case Facility::opener:
      return "opener";
    case Facility::dialogs:
      return "dialogs";
    case Facility::file_system:
      return "file-system";
    case Facility::updater:
      return "updater";
    case Facility::process:
      return "process";
    case Facility::window_state:
      return "window-state";
  }
  return "unknown";
}

}  // namespace olvy_os::shell
