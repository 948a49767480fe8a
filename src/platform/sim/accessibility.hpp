#pragma once

#include "platform/accessibility.hpp"

namespace olvy_os::platform::sim {

struct MachineState;

// The scenario's "ax" trees; performed actions are journalled.
class Accessibility final : public platform::Accessibility {
 public:
  explicit Accessibility(MachineState& machine) : machine_(machine) {}

  AxRef application_element(std::int32_t pid) override;
  std::expected<AxValue, AxError> attribute_value(const AxRef& element,
                                                  std::string_view name) override;
  std::expected<std::vector<AxValue>, AxError> action_names(const AxRef& element) override;
  AxError perform_action(const AxRef& element, std::string_view action) override;
  AxError set_messaging_timeout(const AxRef& element, double seconds) override;

  // The messaging time-out last set on this element, if any.
  std::optional<double> messaging_timeout_of(const AxRef& element) const;

 private:
  MachineState& machine_;
};

}  // namespace olvy_os::platform::sim
