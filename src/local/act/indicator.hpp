#pragma once

#include <optional>
#include <string>

namespace olvy_os::command {
class App;
}

namespace olvy_os::local::act {

// The driving indicator for the length of one action: on when made, off (empty
// text, same actor) when destroyed, so it also goes off when posting failed or
// threw part-way.
class DrivingIndicator {
 public:
  DrivingIndicator(const command::App& app, std::string action, std::optional<std::string> actor);
  ~DrivingIndicator();
  DrivingIndicator(const DrivingIndicator&) = delete;
  DrivingIndicator& operator=(const DrivingIndicator&) = delete;

 private:
  const command::App& app_;
  std::optional<std::string> actor_;
};

}  // namespace olvy_os::local::act
