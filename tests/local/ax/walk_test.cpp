/*
 * Checks the tree walk, the snapshot made from it, its JSON forms and the locator text, with no
 * real accessibility system behind them. A test describes a tree as Spec records, and FakeNode
 * wraps a record whenever the walk asks for it, so wrappers come and go while the records stay.
 * snapshot() runs the walk and all_of() flattens the result into the pre-order in which the
 * expected lists are written. live_nodes is shared by all wrappers, so it is compared with zero
 * only after the snapshots of a test are done.
 */
#include "local/ax/ax.hpp"

#include <limits>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// The walk, the snapshot and locators over a small tree built in the test.
namespace olvy_os::local::ax {
namespace {

// Children are shared pointers so that one record can stand in the tree more than once, which is
// how a repeated node is made. std::less<> lets text() search the map with a string_view without
// building a string first.
struct Spec {
  std::map<std::string, std::string, std::less<>> attributes;
  std::vector<std::string> actions;
  std::vector<std::shared_ptr<Spec>> children;
  std::optional<Pair> position;
};
using SpecPtr = std::shared_ptr<Spec>;

// The position starts unset; a test that needs one sets it on the returned record before taking
// the snapshot.
SpecPtr node(std::map<std::string, std::string, std::less<>> attributes,
             std::vector<SpecPtr> children = {}, std::vector<std::string> actions = {}) {
  return std::make_shared<Spec>(
      Spec{std::move(attributes), std::move(actions), std::move(children), std::nullopt});
}

// Counts how many nodes are alive, so a test can see every child released.
int live_nodes = 0;

class FakeNode final : public AxNode {
 public:
  explicit FakeNode(SpecPtr spec) : spec_(std::move(spec)) { ++live_nodes; }
  ~FakeNode() override { --live_nodes; }

  // The identity is the address of the record, not of the wrapper. children() makes new wrappers
  // on each call, so two wrappers of one record must still count as the same node.
  std::uintptr_t identity() const override { return reinterpret_cast<std::uintptr_t>(spec_.get()); }
  std::optional<std::string> text(std::string_view attribute) override {
    auto found = spec_->attributes.find(attribute);
    if (found == spec_->attributes.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> actions() override { return spec_->actions; }
  // The caller owns the returned wrappers. Each wrapper also holds a share of its record, so the
  // record outlives it.
  std::vector<std::unique_ptr<AxNode>> children() override {
    std::vector<std::unique_ptr<AxNode>> out;
    for (const auto& child : spec_->children) out.push_back(std::make_unique<FakeNode>(child));
    return out;
  }
  std::optional<Pair> position() override { return spec_->position; }
  std::optional<Pair> size() override { return std::nullopt; }

 private:
  SpecPtr spec_;
};

// The root wrapper lives on this function's stack and is gone on return, so a test may check
// live_nodes afterwards. The window list is passed empty; a test that wants windows adds them to
// the result.
AxSnapshot snapshot(const SpecPtr& root, WalkLimits limits = {}) {
  FakeNode node(root);
  return snapshot_root(node, AppInfo{42, std::string("App"), std::nullopt}, {}, limits);
}

// Every element in pre-order.
void flatten(const std::vector<AxElement>& elements, std::vector<const AxElement*>& out) {
  for (const auto& e : elements) {
    out.push_back(&e);
    flatten(e.children, out);
  }
}
// The pointers reach into the snapshot, so it must outlive the returned vector and its element
// lists must not change meanwhile.
std::vector<const AxElement*> all_of(const AxSnapshot& s) {
  std::vector<const AxElement*> out;
  flatten(s.elements, out);
  return out;
}

SpecPtr app_with(std::vector<SpecPtr> children) {
  return node({{"AXRole", "AXApplication"}, {"AXTitle", "App"}}, std::move(children));
}

SpecPtr save_button() {
  return node({{"AXRole", "AXButton"}, {"AXTitle", "Save"}}, {}, {"AXPress"});
}

// A hoisted container is left out of the elements and of node_count, but it keeps its place in the
// path. With the unnamed group, Save is listed directly under the window and still has the path
// 0.0.0, not 0.0, because a press follows the real tree. A name, an action or a value is each
// enough to keep the container, and the role must match in full: AXGroupX is kept.
TEST(AxWalk, HoistsOnlyPlainUnnamedInactiveContainers) {
  struct Case {
    std::string what;
    SpecPtr group;
    std::vector<std::string> locators;
    std::size_t node_count;
  };
  const Case cases[] = {
      {"unnamed group",
       node({{"AXRole", "AXGroup"}}, {save_button()}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXButton\tSave\t0.0.0"},
       3},
      {"Pane",
       node({{"AXRole", "Pane"}}, {save_button()}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXButton\tSave\t0.0.0"},
       3},
      {"named group",
       node({{"AXRole", "AXGroup"}, {"AXDescription", "Tools"}}, {save_button()}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXGroup\tTools\t0.0",
        "AXButton\tSave\t0.0.0"},
       4},
      {"group with an action",
       node({{"AXRole", "AXGroup"}}, {save_button()}, {"AXScrollToVisible"}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXGroup\t\t0.0", "AXButton\tSave\t0.0.0"},
       4},
      {"group with a value",
       node({{"AXRole", "AXGroup"}, {"AXValue", "x"}}, {save_button()}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXGroup\t\t0.0", "AXButton\tSave\t0.0.0"},
       4},
      {"role only similar",
       node({{"AXRole", "AXGroupX"}}, {save_button()}),
       {"AXApplication\tApp\t", "AXWindow\tMain\t0", "AXGroupX\t\t0.0", "AXButton\tSave\t0.0.0"},
       4},
  };
  for (const auto& c : cases) {
    // The group is the only child of the only window, so its own path is 0.0 and its button's is
    // 0.0.0 in each case.
    auto s = snapshot(app_with({node({{"AXRole", "AXWindow"}, {"AXTitle", "Main"}}, {c.group})}));
    std::vector<std::string> locators;
    for (const auto* e : all_of(s)) locators.push_back(e->locator);
    EXPECT_EQ(locators, c.locators) << c.what;
    EXPECT_EQ(s.node_count, c.node_count) << c.what;
    EXPECT_FALSE(s.truncated) << c.what;
    EXPECT_EQ(s.note, std::nullopt) << c.what;
  }
  EXPECT_EQ(live_nodes, 0);
}

// Built from the bottom up, because each node takes its child when it is made. The title of a node
// equals its depth: chain(3) gives "0" over "1" over "2". A length of zero gives a null pointer.
SpecPtr chain(int length) {
  SpecPtr below;
  for (int i = length - 1; i >= 0; --i) {
    below = node({{"AXRole", "AXRow"}, {"AXTitle", std::to_string(i)}},
                 below ? std::vector<SpecPtr>{below} : std::vector<SpecPtr>{});
  }
  return below;
}

// The tree has one node more than the number of siblings, since the application counts too:
// wide(499) is exactly 500 nodes.
SpecPtr wide(int siblings) {
  std::vector<SpecPtr> children;
  for (int i = 0; i < siblings; ++i) children.push_back(save_button());
  return app_with(std::move(children));
}

// A limit counts as reached only when something is left out. chain(13) ends at depth 12 with
// nothing below it and is complete, while chain(20) loses its nodes from depth 13 on. In the same
// way 500 nodes fit a limit of 500, and 601 do not.
TEST(AxWalk, LimitsCutTheTreeAndKeepTheFirstReason) {
  struct Case {
    std::string what;
    SpecPtr root;
    WalkLimits limits;
    std::size_t elements;
    std::optional<std::string> reason;
  };
  // A deep chain whose end also runs out of nodes: depth is met first.
  auto deep_and_wide = chain(20);
  {
    auto* spec = deep_and_wide.get();
    // Eleven steps lead to the node at depth 11, which then has its chain child and ten buttons at
    // depth 12. The walk takes 12 nodes down to depth 11 and the chain child as the 13th, whose
    // own child is cut by depth. One button makes 14, and the next is cut by the node limit, but
    // the first reason stays.
    for (int i = 0; i < 11; ++i) spec = spec->children[0].get();
    for (int i = 0; i < 10; ++i) spec->children.push_back(save_button());
  }
  const Case cases[] = {
      {"chain of 20", chain(20), {12, 500}, 13, "max_depth"},
      {"chain of 13", chain(13), {12, 500}, 13, std::nullopt},
      {"600 siblings", wide(599 + 1), {12, 500}, 500, "max_nodes"},
      {"exactly 500", wide(499), {12, 500}, 500, std::nullopt},
      {"depth first, nodes later", deep_and_wide, {12, 14}, 14, "max_depth"},
  };
  for (const auto& c : cases) {
    auto s = snapshot(c.root, c.limits);
    EXPECT_EQ(all_of(s).size(), c.elements) << c.what;
    EXPECT_EQ(s.node_count, c.elements) << c.what;
    EXPECT_EQ(s.truncated, c.reason.has_value()) << c.what;
    EXPECT_EQ(s.truncation_reason, c.reason) << c.what;
    // When the walk was cut, the note repeats the reason.
    EXPECT_EQ(s.note, c.reason) << c.what;
  }
  EXPECT_EQ(live_nodes, 0);
}

TEST(AxWalk, MarkTruncatedRecordsNodesOnlyWhenNoReasonIsThere) {
  WalkState fresh;
  fresh.mark_truncated();
  EXPECT_TRUE(fresh.truncated);
  EXPECT_EQ(fresh.reason, "max_nodes");
  WalkState deep;
  deep.reason = "max_depth";
  deep.mark_truncated();
  EXPECT_EQ(deep.reason, "max_depth");
}

// A field is secure by its subrole or by its role, and everything below it inherits that: the
// inner static text has a harmless role and still loses its value. Only the value is withheld;
// role, name and locator remain, so the field can still be found in the tree.
TEST(AxWalk, SecureFieldsWithholdValuesForThemselvesAndTheirDescendants) {
  auto inner = node({{"AXRole", "AXStaticText"}, {"AXValue", "hunter2"}});
  auto field = node({{"AXRole", "AXTextField"},
                     {"AXSubrole", "AXSecureTextField"},
                     {"AXDescription", "Password"},
                     {"AXValue", "hunter2"}},
                    {inner}, {"AXConfirm"});
  // This field stands after the secure one and must keep its value, which shows that the secure
  // state passes down and not on to siblings.
  auto plain = node({{"AXRole", "AXTextField"}, {"AXValue", "visible"}});
  auto by_role = node({{"AXRole", "Password"}, {"AXValue", "secret"}});
  auto s = snapshot(app_with({field, plain, by_role}));
  const auto elements = all_of(s);
  // The loop below indexes the expected list by element, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(elements.size(), 5u);
  struct Expect {
    std::string locator;
    bool secure;
    std::optional<std::string> value;
  };
  const Expect expected[] = {
      {"AXApplication\tApp\t", false, std::nullopt},
      {"AXTextField\tPassword\t0", true, std::nullopt},
      {"AXStaticText\t\t0.0", true, std::nullopt},
      {"AXTextField\t\t1", false, "visible"},
      {"Password\t\t2", true, std::nullopt},
  };
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i]->locator, expected[i].locator);
    EXPECT_EQ(elements[i]->secure, expected[i].secure) << expected[i].locator;
    EXPECT_EQ(elements[i]->value, expected[i].value) << expected[i].locator;
  }
  EXPECT_EQ(elements[2]->role, "AXStaticText");
}

// The second occurrence is skipped without counting as a truncation. The total of 3 is the
// application, the window and its button.
TEST(AxWalk, ANodeReachedTwiceIsWalkedOnce) {
  auto window = node({{"AXRole", "AXWindow"}, {"AXTitle", "Main"}}, {save_button()});
  auto s = snapshot(app_with({window, window}));
  EXPECT_EQ(s.node_count, 3u);
  EXPECT_FALSE(s.truncated);
  ASSERT_EQ(s.elements.size(), 1u);
  EXPECT_EQ(s.elements[0].children.size(), 1u);
}

// A root with a title or an action is worth listing alone. One with nothing but a role gives an
// empty element list and a note saying so, the same result as an unnamed group that is hoisted and
// has no children to put in its place.
TEST(AxSnapshotRoot, ABareRootHasNoTree) {
  struct Case {
    std::string what;
    SpecPtr root;
    std::size_t elements;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {"nothing", node({{"AXRole", "AXApplication"}}), 0, std::string(no_tree_note)},
      {"titled", node({{"AXRole", "AXApplication"}, {"AXTitle", "App"}}), 1, std::nullopt},
      {"action", node({{"AXRole", "AXApplication"}}, {}, {"AXRaise"}), 1, std::nullopt},
      {"hoisted empty group", node({{"AXRole", "AXGroup"}}), 0, std::string(no_tree_note)},
  };
  for (const auto& c : cases) {
    auto s = snapshot(c.root);
    EXPECT_EQ(s.elements.size(), c.elements) << c.what;
    EXPECT_EQ(s.note, c.note) << c.what;
    EXPECT_FALSE(s.truncated) << c.what;
  }
}

TEST(AxSnapshotRoot, WritesEveryKeyInOrder) {
  auto button = save_button();
  button->position = Pair{10, 20.5};
  auto s = snapshot(app_with({button}));
  // The snapshot helper passes no windows, so one is added by hand; its unset role and size show
  // that missing values are written as null, not left out.
  s.windows.push_back(
      WindowInfo{std::string("Main"), std::nullopt, true, Pair{1, 2}, std::nullopt});
  const auto json = nlohmann::ordered_json(s).dump();
  EXPECT_EQ(
      json,
      R"({"app":{"pid":42,"name":"App","bundle_id":null},)"
      R"("windows":[{"title":"Main","role":null,"focused":true,"position":[1.0,2.0],"size":null}],)"
      R"("elements":[{"role":"AXApplication","subrole":null,"name":"App","value":null,"position":null,)"
      R"("size":null,"actions":[],"children":[{"role":"AXButton","subrole":null,"name":"Save",)"
      R"("value":null,"position":[10.0,20.5],"size":null,"actions":["AXPress"],"children":[],)"
      R"("locator":"AXButton\tSave\t0","secure":false}],"locator":"AXApplication\tApp\t","secure":false}],)"
      R"("node_count":2,"truncated":false,"truncation_reason":null,"note":null})");
  // append_json must add to the text already there, not replace it.
  std::string text = "prefix ";
  append_json(text, s);
  EXPECT_EQ(text, "prefix " + json);
  nlohmann::ordered_json flat{{"monitor", 1}};
  // The flat form adds its keys to an object that already has one: "monitor" stays first, and the
  // element's ten keys bring the size to 11.
  write_flat(flat, s.elements[0].children[0]);
  EXPECT_EQ(flat.begin().key(), "monitor");
  EXPECT_EQ(flat.size(), 11u);
  EXPECT_EQ(flat["locator"], "AXButton\tSave\t0");
}

// The text written straight from the snapshot is the bridge's dump of its
// JSON value, byte for byte, for every kind of text and number an application
// can expose.
TEST(AxSnapshotText, IsTheBridgesDumpOfTheJsonValue) {
  // The length is given for the text with a NUL because a plain literal would end at that byte.
  // The later entries are not valid UTF-8, each in a different way, so the replacement of bad
  // bytes must agree as well, including for a sequence cut off by the end of the text.
  const std::vector<std::string> texts = {
      "",
      "plain",
      "quote \" and backslash \\",
      "controls \b\t\n\f\r and \x01\x1f, delete \x7f",
      std::string("nul \0 inside", 12),
      "accents é, CJK 漢字, emoji 😀, separators \u2028\u2029, slash /",
      "lone continuation \x80 and lead \xc3",
      "overlong \xc0\xaf",
      "overlong \xe0\x80\xaf",
      "surrogate \xed\xa0\x80",
      "beyond U+10FFFF \xf4\x90\x80\x80",
      "overlong \xf0\x80\x80\xaf",
      "cut short at the end \xe2\x82",
      "\xff\xfe",
  };
  // Zero with a sign, values around the switch to exponent form, and NaN and infinity, which JSON
  // cannot hold and the library writes as null.
  const std::vector<double> numbers = {0.0,
                                       -0.0,
                                       1.0,
                                       100.0,
                                       20.5,
                                       -3.25,
                                       1.0 / 3.0,
                                       1e15,
                                       1e16,
                                       1e-4,
                                       1e-5,
                                       1e300,
                                       123456789.125,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
  AxSnapshot s;
  s.app = AppInfo{-7, std::nullopt, std::string("com.example.app")};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The offset of 5 mixes different numbers in one pair and also brings in the last one: there
    // are 14 texts but 15 numbers, so x never gets to infinity, while y does at i = 9.
    const double x = numbers[i % numbers.size()];
    const double y = numbers[(i + 5) % numbers.size()];
    AxElement element;
    element.role = texts[i];
    // The different divisors (2, 3 and 4) vary which optional fields are unset together, so null
    // and filled fields meet in several combinations.
    element.subrole = i % 2 == 0 ? std::optional<std::string>() : texts[texts.size() - 1 - i];
    element.name = texts[(i + 3) % texts.size()];
    element.value = i % 3 == 0 ? std::optional<std::string>() : texts[(i + 1) % texts.size()];
    element.position = Pair{x, y};
    element.size = i % 4 == 0 ? std::optional<Pair>() : Pair{y, x};
    element.actions = {texts[i], "AXPress"};
    element.locator =
        build_locator(texts[i], texts[(i + 2) % texts.size()], std::vector<std::size_t>{i, 0});
    element.secure = i % 2 == 1;
    // Odd elements go to the top level and even ones become children of the one before. The first
    // has no predecessor, and the check keeps back() from being called on an empty list.
    if (!s.elements.empty() && i % 2 == 0) {
      s.elements.back().children.push_back(std::move(element));
    } else {
      s.elements.push_back(std::move(element));
    }
    s.windows.push_back(WindowInfo{texts[i], std::nullopt, i % 2 == 0, Pair{y, x}, std::nullopt});
  }
  s.node_count = 2000;
  s.truncated = true;
  s.truncation_reason = "max_depth";
  s.note = texts[3];
  for (const auto& [what, snapshot] : {std::pair{"every kind of text and number", s},
                                       std::pair{"an empty snapshot", AxSnapshot{}}}) {
    std::string text;
    append_json(text, snapshot);
    // The replace handler is needed because the default one throws on invalid UTF-8. The other
    // arguments ask for compact output with non-ASCII characters left as they are.
    EXPECT_EQ(text, nlohmann::ordered_json(snapshot).dump(
                        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
        << what;
  }
}

// A locator has exactly two tabs, then a path of numbers joined by single dots. An empty name
// reads as no name and an empty path as the root. One leading plus is accepted before digits, but
// a minus, a space or an empty step is not. The largest 64-bit number still parses, and a longer
// one is refused rather than wrapped.
TEST(AxLocator, ParsesExactlyTheGrammar) {
  struct Case {
    std::string text;
    bool ok;
    // The defaults let a failing case list only its text and false.
    std::string role = {};
    std::optional<std::string> name = {};
    std::vector<std::size_t> path = {};
  };
  const Case cases[] = {
      {"AXButton Save 0", false},
      {"AXButton\tSave 0", false},
      {"\t\t", true, "", std::nullopt, {}},
      {"AXButton\tSave\t0.2.5", true, "AXButton", "Save", {0, 2, 5}},
      {"AXButton\t\t+3", true, "AXButton", std::nullopt, {3}},
      {"AXButton\tSave\t1..2", false},
      {"AXButton\tSave\t1.", false},
      {"AXButton\tSave\t.1", false},
      {"AXButton\tSave\t-1", false},
      {"AXButton\tSave\t+", false},
      {"AXButton\tSave\t1. 2", false},
      {"AXButton\tSave\t 1", false},
      {"AXButton\tSave\t1\t2", false},
      {"AXButton\tSave\t99999999999999999999999", false},
      {"AXButton\tSave\t18446744073709551615", true, "AXButton", "Save", {18446744073709551615u}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_locator(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->role, c.role) << c.text;
    EXPECT_EQ(parsed->name, c.name) << c.text;
    EXPECT_EQ(parsed->path, c.path) << c.text;
  }
}

TEST(AxLocator, BuiltLocatorsReadBackUnlessTheNameHoldsATab) {
  const std::vector<std::size_t> path{0, 2, 5};
  EXPECT_EQ(build_locator("AXButton", "Save", path), "AXButton\tSave\t0.2.5");
  EXPECT_EQ(build_locator("", "", {}), "\t\t");
  auto back = parse_locator(build_locator("AXButton", "Save", path));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->path, path);
  // The tab in the name makes a third one in the locator, which the parser refuses rather than
  // guess where the name ends.
  EXPECT_FALSE(parse_locator(build_locator("AXButton", "Save\tAs", path)).has_value());
}

// Letter case does not matter for the Safari bundle id, yet the bare name "Safari" is no match.
// "operagx" and "opera_gx" differ only in the underscore, and just the second one counts.
TEST(AxWebContent, KnowsBrowsersAndWebShells) {
  const std::pair<std::string, bool> cases[] = {
      {"Google Chrome", true},
      {"COM.APPLE.SAFARI", true},
      {"com.apple.Safari", true},
      {"Safari", false},
      {"org.mozilla.firefox", true},
      {"Arc", true},
      {"Slack Electron", true},
      {"Chromium Helper", true},
      {"com.apple.TextEdit", false},
      {"operagx", false},
      {"opera_gx", true},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_web_content_app(name), expected) << name;
}

}  // namespace
}  // namespace olvy_os::local::ax
