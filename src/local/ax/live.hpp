#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local/ax/ax.hpp"
#include "platform/accessibility.hpp"
#include "platform/permissions.hpp"

// The accessibility tree of a running application through the platform. Every
// call may wait on the target application: blocking pool only.
namespace olvy_os::local::ax::live {

std::optional<platform::AxValue> attr_value(platform::Accessibility& ax,
                                            const platform::AxRef& element,
                                            std::string_view attribute);
std::optional<std::string> attr_string(platform::Accessibility& ax, const platform::AxRef& element,
                                       std::string_view attribute);
// A number counts as true when it is exactly a non-zero 32-bit integer.
std::optional<bool> attr_bool(platform::Accessibility& ax, const platform::AxRef& element,
                              std::string_view attribute);
std::optional<Pair> attr_point(platform::Accessibility& ax, const platform::AxRef& element);
std::optional<Pair> attr_size(platform::Accessibility& ax, const platform::AxRef& element);

class AxLiveNode final : public AxNode {
 public:
  AxLiveNode(platform::Accessibility& ax, platform::AxRef element)
      : ax_(&ax), element_(std::move(element)) {}

  const platform::AxRef& element() const { return element_; }

  // "AXChildren", then "AXWindows", then "AXMainWindow", each element once:
  // the order locator paths index into.
  std::vector<AxLiveNode> live_children();

  std::uintptr_t identity() const override;
  std::optional<std::string> text(std::string_view attribute) override;
  std::vector<std::string> actions() override;
  std::vector<std::unique_ptr<AxNode>> children() override;
  std::optional<Pair> position() override;
  std::optional<Pair> size() override;

 private:
  platform::Accessibility* ax_;  // a pointer, so nodes can be reassigned
  platform::AxRef element_;
};

inline constexpr std::string_view not_trusted_text = "Accessibility permission not granted.";

// The tree of the application with process id `pid`; 0 for a limit means 12
// levels or 500 nodes.
std::expected<AxSnapshot, std::string> snapshot_app_live(platform::Accessibility& ax,
                                                         platform::Permissions& permissions,
                                                         std::int64_t pid, std::size_t max_depth,
                                                         std::size_t max_nodes);

// Finds the element `locator`'s path leads to and performs `action` on it;
// answers the element acted on.
std::expected<AxElement, std::string> perform_at_locator_live(platform::Accessibility& ax,
                                                              platform::Permissions& permissions,
                                                              std::int64_t pid,
                                                              std::string_view locator,
                                                              std::string_view action);

// Whether this process is trusted, letting the system prompt when it is not.
bool ax_request_trust_live(platform::Permissions& permissions);

}  // namespace olvy_os::local::ax::live
