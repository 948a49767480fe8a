#pragma once

#include "platform/accessibility.hpp"
#include "platform/clock.hpp"
#include "platform/displays.hpp"
#include "platform/input_posting.hpp"
#include "platform/installed_apps.hpp"
#include "platform/opener.hpp"
#include "platform/permissions.hpp"
#include "platform/process_runner.hpp"
#include "platform/running_applications.hpp"
#include "platform/screen_capture.hpp"
#include "platform/secure_input.hpp"
#include "platform/window_list.hpp"

namespace olvy_os::platform {

// One set of backends, chosen once at start-up and handed to the modules that
// need the machine. The referenced objects outlive every user of the set.
struct Services {
  Displays& displays;
  WindowList& windows;
  ScreenCapture& screen_capture;
  RunningApplications& running_applications;
  InstalledApps& installed_apps;
  Accessibility& accessibility;
  InputPosting& input;
  SecureInput& secure_input;
  Permissions& permissions;
  ProcessRunner& processes;
  Opener& opener;
  Clock& clock;
};

}  // namespace olvy_os::platform
