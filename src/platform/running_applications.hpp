#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olvy_os::platform {

// One running application as the shared workspace reports it. Every field the
// system may leave out is optional here.
struct RunningApplication {
  std::optional<std::string> localized_name;
  std::optional<std::string> bundle_id;
  std::int32_t pid = 0;
  bool finished_launching = true;
  std::optional<std::string> bundle_path;  // file path of the application bundle
  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

class RunningApplications {
 public:
  virtual ~RunningApplications() = default;

  // Every running application in the system's order, unfiltered (entries without
  // a name and repeated process ids included). Any thread.
  virtual std::vector<RunningApplication> running_applications() = 0;

  // The application the system has in front, if any; may be this host. Any thread.
  virtual std::optional<RunningApplication> frontmost_application() = 0;

  // The running application with this process id, if there is one. Any thread.
  virtual std::optional<RunningApplication> application_with_pid(std::int32_t pid) = 0;

  // Asks the system to bring the application forward with no options. True
  // when the system accepted; false when it declined or the process is gone.
  // Any thread.
  virtual bool activate_application(std::int32_t pid) = 0;

  // This host's own process id, as the window server and the application list
  // know it. Any thread.
  virtual std::int32_t own_pid() = 0;
};

}  // namespace olvy_os::platform
