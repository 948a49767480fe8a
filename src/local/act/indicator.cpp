#include "local/act/indicator.hpp"

#include "local/act/driving.hpp"

namespace olvy_os::local::act {

DrivingIndicator::DrivingIndicator(const command::App& app, std::string action,
                                   std::optional<std::string> actor)
    : app_(app), actor_(std::move(actor)) {
  emit_driving(app_, true, std::move(action), actor_);
}

DrivingIndicator::~DrivingIndicator() {
  try {
    emit_driving(app_, false, "", actor_);
  } catch (...) {
    // A lost "off" event is better than ending the process from a destructor.
  }
}

}  // namespace olvy_os::local::act
