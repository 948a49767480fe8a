#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "local/ax/ax.hpp"

namespace {

using olvy_os::local::ax::AxNode;
using olvy_os::local::ax::Pair;

struct Spec {
  std::string role;
  std::string title;
  std::vector<std::string> actions;
  std::vector<std::shared_ptr<Spec>> children;
};

// A tree held in memory, answering at once: the figure is the walk and the
// JSON alone, without the target application's answering time.
class MemoryNode final : public AxNode {
 public:
  explicit MemoryNode(const Spec* spec) : spec_(spec) {}
  std::uintptr_t identity() const override { return reinterpret_cast<std::uintptr_t>(spec_); }
  std::optional<std::string> text(std::string_view attribute) override {
    if (attribute == "AXRole") return spec_->role;
    if (attribute == "AXTitle") return spec_->title;
    return std::nullopt;
  }
  std::vector<std::string> actions() override { return spec_->actions; }
  std::vector<std::unique_ptr<AxNode>> children() override {
    std::vector<std::unique_ptr<AxNode>> out;
    out.reserve(spec_->children.size());
    for (const auto& child : spec_->children)
      out.push_back(std::make_unique<MemoryNode>(child.get()));
    return out;
  }
  std::optional<Pair> position() override { return Pair{100, 200}; }
  std::optional<Pair> size() override { return Pair{80, 24}; }

 private:
  const Spec* spec_;
};

// 2,000 nodes: the application, 27 windows of 73 buttons each, and one more button.
std::shared_ptr<Spec> large_tree() {
  auto root = std::make_shared<Spec>(Spec{"AXApplication", "Big App", {}, {}});
  for (int w = 0; w < 27; ++w) {
    auto window =
        std::make_shared<Spec>(Spec{"AXWindow", "Window " + std::to_string(w), {"AXRaise"}, {}});
    for (int b = 0; b < 73; ++b) {
      window->children.push_back(std::make_shared<Spec>(
          Spec{"AXButton", "Button " + std::to_string(b), {"AXPress", "AXShowMenu"}, {}}));
    }
    root->children.push_back(std::move(window));
  }
  root->children.push_back(std::make_shared<Spec>(Spec{"AXButton", "Last", {"AXPress"}, {}}));
  return root;
}

olvy_os::local::ax::AxSnapshot walk_whole(const Spec* tree) {
  MemoryNode root(tree);
  return olvy_os::local::ax::snapshot_root(
      root, olvy_os::local::ax::AppInfo{42, std::string("Big App"), std::nullopt}, {}, {12, 2000});
}

// The snapshot of the largest tree describe hands the model, and its JSON text
// as the bridge writes it: through a JSON value (`value`) and straight from the
// snapshot (`text`). Target for `text`: at most 0.6 of `value`'s time.
template <bool Text>
void ax_snapshot_2000_nodes(benchmark::State& state) {
  const auto tree = large_tree();
  {
    const auto snapshot = walk_whole(tree.get());
    std::string text;
    olvy_os::local::ax::append_json(text, snapshot);
    if (snapshot.node_count != 2000 || snapshot.truncated) {
      state.SkipWithError("the tree was not walked whole");
      return;
    }
    if (text != nlohmann::ordered_json(snapshot).dump()) {
      state.SkipWithError("the two texts differ");
      return;
    }
  }
  for (auto _ : state) {
    auto snapshot = walk_whole(tree.get());
    std::string json;
    if constexpr (Text) {
      olvy_os::local::ax::append_json(json, snapshot);
    } else {
      json = nlohmann::ordered_json(snapshot).dump();
    }
    benchmark::DoNotOptimize(json);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(ax_snapshot_2000_nodes<false>)
    ->Name("ax_snapshot_2000_nodes/value")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ax_snapshot_2000_nodes<true>)
    ->Name("ax_snapshot_2000_nodes/text")
    ->Unit(benchmark::kMillisecond);

}  // namespace
