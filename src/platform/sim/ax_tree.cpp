/*
 * Builds a tree of accessibility nodes from scenario JSON and converts its values for callers.
 * Construction takes two passes: Builder appends each node and its nested nodes to one list while
 * noting ids, then replaces attribute references by list positions, so a reference may name a node
 * defined later. After that, reference_to turns positions into counted references and to_ax_value
 * turns stored values into public ones. References hold node addresses, so the node list must not
 * change once one has been handed out.
 */
#include "platform/sim/ax_tree.hpp"

#include <fmt/format.h>

namespace olvy_os::platform::sim {
namespace {

using nlohmann::json;

// Equal size plus every key present means an exact match: {"x":1,"y":2} passes for x and y, but
// adding an id makes it fail.
bool has_only_keys(const json& object, std::initializer_list<std::string_view> keys) {
  if (object.size() != keys.size()) return false;
  for (auto key : keys) {
    if (!object.contains(std::string(key))) return false;
  }
  return true;
}

class Builder {
 public:
  explicit Builder(AxTree& tree) : tree_(tree) {}

  std::expected<std::size_t, std::string> node(const json& object, const std::string& where) {
    if (!object.is_object()) return fail(where, "must be an accessibility node object");
    // The slot is taken before children are read, so the root gets index 0. An index is kept
    // instead of a reference because nested nodes are appended to the same list during the loop.
    std::size_t index = tree_.nodes.size();
    tree_.nodes.emplace_back();
    tree_.nodes[index].tree = &tree_;
    for (const auto& [key, value] : object.items()) {
      // Paths grow with depth: under ax, the second child's id is reported as ax.AXChildren[1].id.
      auto at = fmt::format("{}.{}", where, key);
      if (key == "id") {
        if (!value.is_string() || value.get<std::string>().empty())
          return fail(at, "must be a non-empty text");
        auto id = value.get<std::string>();
        // An id must be unique within its tree, since references are resolved by it alone.
        if (!ids_.emplace(id, index).second)
          return fail(at, fmt::format("repeats the id \"{}\"", id));
        tree_.nodes[index].id = id;
      } else if (key == "actions") {
        if (!value.is_array()) return fail(at, "must be a list");
        std::vector<SimAxValue> actions;
        for (std::size_t i = 0; i < value.size(); ++i) {
          auto converted = convert(value[i], fmt::format("{}[{}]", at, i));
          if (!converted) return std::unexpected(converted.error());
          actions.push_back(std::move(*converted));
        }
        tree_.nodes[index].actions = std::move(actions);
      } else if (key == "actions_error") {
        if (!value.is_number_integer()) return fail(at, "must be a whole number");
        tree_.nodes[index].actions_error = value.get<AxError>();
      } else if (key == "perform_errors") {
        if (!value.is_object()) return fail(at, "must map action names to error numbers");
        for (const auto& [action, code] : value.items()) {
          if (!code.is_number_integer()) return fail(at, "must map action names to error numbers");
          tree_.nodes[index].perform_errors[action] = code.get<AxError>();
        }
      } else if (key == "unresponsive") {
        if (!value.is_boolean()) return fail(at, "must be true or false");
        tree_.nodes[index].unresponsive = value.get<bool>();
      } else {
        // Keys without a meaning of their own are not rejected: each becomes an attribute, and so
        // would a misspelt "actions".
        auto converted = convert(value, at);
        if (!converted) return std::unexpected(converted.error());
        tree_.nodes[index].attributes[key] = std::move(*converted);
      }
    }
    return index;
  }

  std::expected<void, std::string> resolve_references(const std::string& where) {
    for (auto& node : tree_.nodes) {
      for (auto& [name, value] : node.attributes) {
        if (auto resolved = resolve(value, where); !resolved) return resolved;
      }
    }
    return {};
  }

 private:
  // Converts one JSON value, calling node for objects that describe a child, which in turn calls
  // back here for its attributes; the recursion goes as deep as the JSON is nested.
  std::expected<SimAxValue, std::string> convert(const json& value, const std::string& at) {
    switch (value.type()) {
      case json::value_t::null:
        return SimAxValue{};
      case json::value_t::string:
        return SimAxValue{value.get<std::string>()};
      case json::value_t::boolean:
        return SimAxValue{value.get<bool>()};
      case json::value_t::number_integer:
        return SimAxValue{value.get<std::int64_t>()};
      case json::value_t::number_unsigned:
        // The JSON parser stores non-negative integers as unsigned. 5 becomes a signed 5, while
        // 9223372036854775808 does not fit and becomes a double.
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
          return SimAxValue{value.get<double>()};
        return SimAxValue{value.get<std::int64_t>()};
      case json::value_t::number_float:
        return SimAxValue{value.get<double>()};
      case json::value_t::array: {
        SimAxValue::List list;
        for (std::size_t i = 0; i < value.size(); ++i) {
          auto item = convert(value[i], fmt::format("{}[{}]", at, i));
          if (!item) return item;
          list.push_back(std::move(*item));
        }
        return SimAxValue{std::move(list)};
      }
      case json::value_t::object:
        break;
      default:
        return fail(at, "holds a value of an unknown kind");
    }
    // Special shapes are tried before the node reading. A lone ref that is not text is an error,
    // but {"x":"a","y":2} matches no shape and becomes a node with attributes x and y.
    if (has_only_keys(value, {"ref"})) {
      if (!value["ref"].is_string()) return fail(at, "must name a node id in \"ref\"");
      return SimAxValue{RefName{value["ref"].get<std::string>()}};
    }
    if (has_only_keys(value, {"x", "y"}) && value["x"].is_number() && value["y"].is_number()) {
      return SimAxValue{AxPoint{value["x"].get<double>(), value["y"].get<double>()}};
    }
    if (has_only_keys(value, {"w", "h"}) && value["w"].is_number() && value["h"].is_number()) {
      return SimAxValue{AxSize{value["w"].get<double>(), value["h"].get<double>()}};
    }
    if (has_only_keys(value, {"other"}) && value["other"].is_string()) {
      return SimAxValue{AxOther{value["other"].get<std::string>()}};
    }
    auto child = node(value, at);
    if (!child) return std::unexpected(child.error());
    return SimAxValue{NodeIndex{*child}};
  }

  std::expected<void, std::string> resolve(SimAxValue& value, const std::string& where) {
    if (auto* ref = std::get_if<RefName>(&value.data)) {
      auto found = ids_.find(ref->id);
      if (found == ids_.end()) {
        return std::unexpected(fmt::format(
            "The scenario's {} refers to the node \"{}\", but no node of that tree has that id.",
            where, ref->id));
      }
      value.data = NodeIndex{found->second};
    } else if (auto* list = std::get_if<SimAxValue::List>(&value.data)) {
      // Lists are searched at every depth; nested nodes need no descent, because
      // resolve_references visits each one in the node list.
      for (auto& item : *list) {
        if (auto resolved = resolve(item, where); !resolved) return resolved;
      }
    }
    return {};
  }

  static std::unexpected<std::string> fail(const std::string& at, std::string_view problem) {
    return std::unexpected(fmt::format("The scenario's {} {}.", at, problem));
  }

  AxTree& tree_;
  std::map<std::string, std::size_t> ids_;
};

}  // namespace

std::expected<std::shared_ptr<AxTree>, std::string> build_ax_tree(std::int32_t pid,
                                                                  const nlohmann::json& root,
                                                                  const std::string& where) {
  // Allocated before filling because each node stores the tree's address, which must stay the
  // same.
  auto tree = std::make_shared<AxTree>();
  tree->pid = pid;
  Builder builder(*tree);
  if (auto built = builder.node(root, where); !built) return std::unexpected(built.error());
  if (auto resolved = builder.resolve_references(where); !resolved)
    return std::unexpected(resolved.error());
  return tree;
}

// Keeps one node without attributes, so index 0 is valid just as in a built tree.
std::shared_ptr<AxTree> empty_ax_tree(std::int32_t pid, bool process_exists) {
  auto tree = std::make_shared<AxTree>();
  tree->pid = pid;
  tree->process_exists = process_exists;
  tree->nodes.emplace_back();
  tree->nodes[0].tree = tree.get();
  return tree;
}

AxRef reference_to(const std::shared_ptr<const void>& keep_alive, const AxTree& tree,
                   std::size_t index) {
  // Aliasing constructor: the pointer is the node's, the ownership keep_alive's, so holding a
  // reference to one node keeps the whole tree.
  return AxRef(std::shared_ptr<const void>(keep_alive, &tree.nodes[index]));
}

const AxNodeData* node_of(const AxRef& ref) {
  // Valid only for references made by reference_to, which store a node address.
  return static_cast<const AxNodeData*>(ref.identity());
}

AxValue to_ax_value(const SimAxValue& value, const std::shared_ptr<const void>& keep_alive,
                    const AxTree& tree) {
  return std::visit(
      [&](const auto& held) -> AxValue {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, RefName>) {
          // A null inside a list lands here; attribute_value answers a null attribute with
          // no_value before converting.
          return AxValue{AxOther{"null"}};
        } else if constexpr (std::is_same_v<T, NodeIndex>) {
          return AxValue{reference_to(keep_alive, tree, held.index)};
        } else if constexpr (std::is_same_v<T, SimAxValue::List>) {
          AxValue::List list;
          for (const auto& item : held) list.push_back(to_ax_value(item, keep_alive, tree));
          return AxValue{std::move(list)};
        } else {
          return AxValue{held};
        }
      },
      value.data);
}

}  // namespace olvy_os::platform::sim
