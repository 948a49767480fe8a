#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility.hpp"

// The accessibility tree of one simulated application, built from the node
// objects of a scenario's "ax" section. Internal to the simulated Mac.
namespace olvy_os::platform::sim {

struct NodeIndex {
  std::size_t index = 0;
};
struct RefName {
  std::string id;
};

struct SimAxValue {
  using List = std::vector<SimAxValue>;
  // monostate: the attribute exists but has no value (JSON null).
  std::variant<std::monostate, std::string, bool, std::int64_t, double, AxPoint, AxSize, NodeIndex,
               RefName, List, AxOther>
      data;
};

struct AxTree;

struct AxNodeData {
  const AxTree* tree = nullptr;
  std::string id;
  std::map<std::string, SimAxValue, std::less<>> attributes;
  std::vector<SimAxValue> actions;
  std::optional<AxError> actions_error;
  std::map<std::string, AxError, std::less<>> perform_errors;
  bool unresponsive = false;
};

struct AxTree {
  std::int32_t pid = 0;
  bool process_exists = true;
  std::vector<AxNodeData> nodes;  // [0] is the application element; never resized after building
  // Set when the scenario replaced this tree or its process quit: references
  // into it then fail as invalid elements.
  std::atomic<bool> retired{false};

  mutable std::mutex timeouts_mutex;
  mutable std::map<const AxNodeData*, double> messaging_timeouts;
};

// The tree of `root` (a node object) for process `pid`; `where` names the
// root in error sentences.
std::expected<std::shared_ptr<AxTree>, std::string> build_ax_tree(std::int32_t pid,
                                                                  const nlohmann::json& root,
                                                                  const std::string& where);

// An application element without attributes, for a process without a tree.
std::shared_ptr<AxTree> empty_ax_tree(std::int32_t pid, bool process_exists);

// A reference to node `index` that keeps the whole tree alive.
AxRef reference_to(const std::shared_ptr<const void>& keep_alive, const AxTree& tree,
                   std::size_t index);

// The node behind a reference made by `reference_to`, or nullptr.
const AxNodeData* node_of(const AxRef& ref);

// The value as the platform interface gives it; node indexes become references
// sharing `keep_alive`.
AxValue to_ax_value(const SimAxValue& value, const std::shared_ptr<const void>& keep_alive,
                    const AxTree& tree);

}  // namespace olvy_os::platform::sim
