#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

// One application's accessibility tree as a bounded, serialisable tree of
// elements, each with a locator by which it is found again and pressed. The
// walk is written against `AxNode` alone so it runs without the platform.
namespace olvy_os::local::ax {

// (x, y) or (width, height) in global screen points.
using Pair = std::array<double, 2>;

struct AxElement {
  std::optional<std::string> role;
  std::optional<std::string> subrole;
  std::optional<std::string> name;   // the title, else the description
  std::optional<std::string> value;  // always absent when `secure`
  std::optional<Pair> position;
  std::optional<Pair> size;
  std::vector<std::string> actions;
  std::vector<AxElement> children;
  std::string locator;
  bool secure = false;
};

// Every key is written, in field order; pairs as arrays of two numbers.
void to_json(nlohmann::ordered_json& out, const AxElement& element);
// The same ten keys written into an enclosing object.
void write_flat(nlohmann::ordered_json& into, const AxElement& element);

struct AppInfo {
  std::int64_t pid = 0;
  std::optional<std::string> name;
  std::optional<std::string> bundle_id;
};
void to_json(nlohmann::ordered_json& out, const AppInfo& info);

struct WindowInfo {
  std::optional<std::string> title;
  std::optional<std::string> role;
  bool focused = false;
  std::optional<Pair> position;
  std::optional<Pair> size;
};
void to_json(nlohmann::ordered_json& out, const WindowInfo& info);

struct AxSnapshot {
  AppInfo app;
  std::vector<WindowInfo> windows;
  std::vector<AxElement> elements;
  std::size_t node_count = 0;
  bool truncated = false;
  std::optional<std::string> truncation_reason;  // "max_depth" or "max_nodes"
  std::optional<std::string> note;
};
void to_json(nlohmann::ordered_json& out, const AxSnapshot& snapshot);
// The same JSON text the bridge writes for `to_json` (ill-formed UTF-8 as
// U+FFFD), appended to `out` straight from the snapshot: a snapshot of
// thousands of elements as a JSON value costs more than the walk itself.
void append_json(std::string& out, const AxSnapshot& snapshot);
// A string and a number as JSON text, as the bridge writes them.
void append_json_text(std::string& out, std::string_view text);
void append_json_number(std::string& out, double value);

// What the walk asks of a node, in the order it asks.
class AxNode {
 public:
  virtual ~AxNode() = default;
  // Equal for the same node object.
  virtual std::uintptr_t identity() const = 0;
  // A text attribute ("AXRole", "AXTitle", ...); absent when missing or not text.
  virtual std::optional<std::string> text(std::string_view attribute) = 0;
  // Empty when the query fails.
  virtual std::vector<std::string> actions() = 0;
  // The child nodes in path order; each is released after use.
  virtual std::vector<std::unique_ptr<AxNode>> children() = 0;
  virtual std::optional<Pair> position() = 0;
  virtual std::optional<Pair> size() = 0;
};

struct WalkLimits {
  std::size_t max_depth = 12;
  std::size_t max_nodes = 500;
};

// The bookkeeping of one walk, fresh for each.
struct WalkState {
  std::optional<std::string> reason;  // the first truncation reason
  std::unordered_set<std::uintptr_t> seen;
  std::size_t node_count = 0;
  bool truncated = false;

  // Truncated, with "max_nodes" unless a reason is recorded already.
  void mark_truncated();
};

// The elements `node` contributes at `depth` with its child-index `path`:
// none when cut off or seen before, its children when it is a hoisted plain
// container, else the one element with its descendants nested.
std::vector<AxElement> walk(AxNode& node, std::size_t depth, const std::vector<std::size_t>& path,
                            const WalkLimits& limits, WalkState& state, bool inherited_secure);

inline constexpr std::string_view no_tree_note =
    "App exposed no accessibility tree (no children at root).";

AxSnapshot snapshot_root(AxNode& root, AppInfo app, std::vector<WindowInfo> windows,
                         const WalkLimits& limits);

// Role TAB name TAB dot-joined path.
std::string build_locator(std::string_view role, std::string_view name,
                          std::span<const std::size_t> path);

struct Locator {
  std::string role;
  std::optional<std::string> name;  // absent when empty
  std::vector<std::size_t> path;    // empty: the application element
};

// Nothing when malformed.
std::optional<Locator> parse_locator(std::string_view text);

// Browsers and web-view shells, by bundle id or process name (case ignored).
bool is_web_content_app(std::string_view bundle_or_process);

}  // namespace olvy_os::local::ax
