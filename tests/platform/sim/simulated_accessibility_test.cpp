/*
 * Checks the simulated accessibility backend against one small element tree: typed attribute
 * values, reference identity, action names, performed actions, error codes and the lifetime of
 * references. Each test builds its own machine with safari_mac, asks for the application element
 * of a pid and walks down through AXChildren by index, so the order of the children in safari_tree
 * matters to the tests. Failures are compared as error codes, and the effect of an action is read
 * back from the journal.
 */
#include <gtest/gtest.h>

#include "platform/sim/simulated_mac_helpers.hpp"

namespace olvy_os::platform {
namespace {

using nlohmann::json;
using olvy_os::testing::simulated_mac;

// Safari-like tree: the window is reachable as a child, from AXWindows and as
// AXMainWindow through the same reference.
json safari_tree() {
  // The window's children are addressed by position below: 0 is the OK button, 1 the menu button,
  // 2 the unresponsive group and 3 the list whose actions fail. The id "win" is what the two ref
  // entries point at. AXFocused is a number beside the Boolean AXMain, and the button's actions
  // include the number 7, so the tests can tell whether kinds survive.
  return {{"AXRole", "AXApplication"},
          {"AXTitle", "Safari"},
          {"AXChildren",
           {{{"id", "win"},
             {"AXRole", "AXWindow"},
             {"AXTitle", "Example"},
             {"AXMain", true},
             {"AXFocused", 1},
             {"AXPosition", {{"x", 10}, {"y", 20}}},
             {"AXSize", {{"w", 800}, {"h", 600}}},
             {"AXValue", nullptr},
             {"AXSelectedTextRange", {{"other", "AXValueCFRange"}}},
             {"AXChildren",
              {{{"id", "ok"},
                {"AXRole", "AXButton"},
                {"AXTitle", "OK"},
                {"actions", {"AXPress", 7, "AXShowMenu"}}},
               {{"id", "menu"},
                {"AXRole", "AXMenuButton"},
                {"actions", {"AXShowMenu"}},
                {"perform_errors", {{"AXShowMenu", -25204}}}},
               {{"id", "slow"}, {"AXRole", "AXGroup"}, {"unresponsive", true}},
               {{"id", "broken"}, {"AXRole", "AXList"}, {"actions_error", -25200}}}}}}},
          {"AXWindows", {{{"ref", "win"}}}},
          {"AXMainWindow", {{"ref", "win"}}},
          {"AXEnhancedUserInterface", 2.5}};
}

// Pid 304 runs but has no entry under "ax", which gives the tests a live process without a tree.
std::unique_ptr<SimulatedMac> safari_mac() {
  return simulated_mac(
      {{"apps", {{{"pid", 303}, {"name", "Safari"}}, {{"pid", 304}, {"name", "Quiet"}}}},
       {"ax", {{"303", safari_tree()}}}});
}

// std::get throws when the value holds another kind, so an attribute that is not a reference fails
// the calling test here.
AxRef ref_in(const AxValue& value) {
  return std::get<AxRef>(value.data);
}

// The parent must answer AXChildren with a list, because the result is dereferenced without a
// check. An index past the end throws from at().
AxRef child(SimulatedMac& mac, const AxRef& parent, std::size_t index) {
  auto children = mac.accessibility().attribute_value(parent, "AXChildren");
  return ref_in(std::get<AxValue::List>(children->data).at(index));
}

// Naming the type in std::get is half of each check: a value of the right size but the wrong kind
// throws instead of comparing equal.
TEST(SimulatedAccessibility, GivesAttributeValuesWithTheirKinds) {
  auto mac = safari_mac();
  auto app = mac->accessibility().application_element(303);
  EXPECT_EQ(std::get<std::string>(mac->accessibility().attribute_value(app, "AXTitle")->data),
            "Safari");
  EXPECT_EQ(
      std::get<double>(mac->accessibility().attribute_value(app, "AXEnhancedUserInterface")->data),
      2.5);

  auto window = child(*mac, app, 0);
  EXPECT_EQ(std::get<bool>(mac->accessibility().attribute_value(window, "AXMain")->data), true);
  // The scenario's 1 stays an integer and is not turned into a Boolean, unlike the true of AXMain
  // above.
  EXPECT_EQ(std::get<std::int64_t>(mac->accessibility().attribute_value(window, "AXFocused")->data),
            1);
  EXPECT_EQ(std::get<AxPoint>(mac->accessibility().attribute_value(window, "AXPosition")->data),
            (AxPoint{10, 20}));
  EXPECT_EQ(std::get<AxSize>(mac->accessibility().attribute_value(window, "AXSize")->data),
            (AxSize{800, 600}));
  // A value given as "other" carries just its type name.
  EXPECT_EQ(
      std::get<AxOther>(mac->accessibility().attribute_value(window, "AXSelectedTextRange")->data)
          .type_name,
      "AXValueCFRange");
  // A null in the scenario means the attribute exists without a value, while a key that is absent
  // means the element does not support it. Callers see two different errors.
  EXPECT_EQ(mac->accessibility().attribute_value(window, "AXValue").error(), ax_error::no_value);
  EXPECT_EQ(mac->accessibility().attribute_value(window, "AXDescription").error(),
            ax_error::attribute_unsupported);
}

TEST(SimulatedAccessibility, HandsOutTheSameReferenceForTheSameElement) {
  auto mac = safari_mac();
  auto app = mac->accessibility().application_element(303);
  auto from_children = child(*mac, app, 0);
  auto from_main_window = ref_in(*mac->accessibility().attribute_value(app, "AXMainWindow"));
  auto from_windows = ref_in(
      std::get<AxValue::List>(mac->accessibility().attribute_value(app, "AXWindows")->data).at(0));
  // Three routes lead to the window: its place in the tree, and the ref entries under AXMainWindow
  // and AXWindows. All must give equal references, or code that walks the tree could count one
  // window several times.
  EXPECT_EQ(from_children, from_main_window);
  EXPECT_EQ(from_children, from_windows);
  EXPECT_NE(from_children, app);
  // Equal references must also hash alike, or hashed containers would keep duplicates.
  EXPECT_EQ(AxRefHash{}(from_children), AxRefHash{}(from_main_window));
}

TEST(SimulatedAccessibility, GivesActionNamesAsTheyAreIncludingOddItems) {
  auto mac = safari_mac();
  auto window = child(*mac, mac->accessibility().application_element(303), 0);
  // The names come back as raw values, with the 7 still between the two strings, so a caller has
  // to check the kind of each item.
  auto names = mac->accessibility().action_names(child(*mac, window, 0));
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->size(), 3u);
  EXPECT_EQ(std::get<std::string>((*names)[0].data), "AXPress");
  EXPECT_EQ(std::get<std::int64_t>((*names)[1].data), 7);
  // Child 3 sets actions_error, which replaces the list with that error.
  EXPECT_EQ(mac->accessibility().action_names(child(*mac, window, 3)).error(), ax_error::failure);
  // The window has no actions entry at all, and that counts as success, not as an error.
  EXPECT_TRUE(mac->accessibility().action_names(window).has_value());
}

TEST(SimulatedAccessibility, PerformsOfferedActionsAndJournalsThem) {
  auto mac = safari_mac();
  auto window = child(*mac, mac->accessibility().application_element(303), 0);
  EXPECT_EQ(mac->accessibility().perform_action(child(*mac, window, 0), "AXPress"),
            ax_error::success);
  // The OK button does not list AXConfirm, so the request is refused.
  EXPECT_EQ(mac->accessibility().perform_action(child(*mac, window, 0), "AXConfirm"),
            ax_error::action_unsupported);
  // The menu button does list AXShowMenu; this failure comes from its perform_errors entry and
  // passes the scenario's code through unchanged.
  EXPECT_EQ(mac->accessibility().perform_action(child(*mac, window, 1), "AXShowMenu"), -25204);
  // Of the three attempts just the successful one is journaled, so an entry means the action took
  // effect.
  auto entries = mac->journal().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(
      entries[0].dump(),
      R"({"seq":1,"kind":"ax_action","pid":303,"action":"AXPress","id":"ok","role":"AXButton","title":"OK"})");
}

TEST(SimulatedAccessibility, RefusesEverythingWhileThisProcessIsNotTrusted) {
  auto mac = safari_mac();
  // The reference is taken while the process is still trusted, so the errors below come from the
  // trust flag alone. It works again once trust returns, which shows that losing trust does not
  // invalidate references.
  auto app = mac->accessibility().application_element(303);
  mac->set_accessibility_trusted(false);
  EXPECT_EQ(mac->accessibility().attribute_value(app, "AXTitle").error(), ax_error::api_disabled);
  EXPECT_EQ(mac->accessibility().action_names(app).error(), ax_error::api_disabled);
  EXPECT_EQ(mac->accessibility().perform_action(app, "AXRaise"), ax_error::api_disabled);
  mac->set_accessibility_trusted(true);
  EXPECT_TRUE(mac->accessibility().attribute_value(app, "AXTitle").has_value());
}

TEST(SimulatedAccessibility, AnswersForProcessesWithoutATreeOrWithoutAProcess) {
  auto mac = safari_mac();
  // application_element hands out a reference for any of these pids; the difference shows on the
  // first read. Pid 304 runs without a tree and lacks the attribute, while 999 is no process and
  // cannot answer.
  EXPECT_EQ(mac->accessibility()
                .attribute_value(mac->accessibility().application_element(304), "AXChildren")
                .error(),
            ax_error::attribute_unsupported);
  EXPECT_EQ(mac->accessibility()
                .attribute_value(mac->accessibility().application_element(999), "AXChildren")
                .error(),
            ax_error::cannot_complete);
  EXPECT_EQ(mac->accessibility().attribute_value(AxRef{}, "AXChildren").error(),
            ax_error::illegal_argument);
  // The reference to the unresponsive group can still be fetched through its parent; reading from
  // the group itself is what fails.
  auto slow = child(*mac, child(*mac, mac->accessibility().application_element(303), 0), 2);
  EXPECT_EQ(mac->accessibility().attribute_value(slow, "AXRole").error(),
            ax_error::cannot_complete);
}

TEST(SimulatedAccessibility, InvalidatesReferencesWhenTheTreeIsReplacedOrTheAppQuits) {
  auto mac = safari_mac();
  auto before = mac->accessibility().application_element(303);
  // Replacing the tree invalidates the old reference although the pid is unchanged, so a new one
  // has to be fetched before the new title can be read.
  ASSERT_TRUE(mac->apply({{"ax", {{"303", {{"AXTitle", "Safari 2"}}}}}}).has_value());
  EXPECT_EQ(mac->accessibility().attribute_value(before, "AXTitle").error(),
            ax_error::invalid_element);
  auto after = mac->accessibility().application_element(303);
  EXPECT_EQ(std::get<std::string>(mac->accessibility().attribute_value(after, "AXTitle")->data),
            "Safari 2");
  mac->quit_app(303);
  EXPECT_EQ(mac->accessibility().attribute_value(after, "AXTitle").error(),
            ax_error::invalid_element);
  // The stale reference is reported before the question of whether AXRaise is offered.
  EXPECT_EQ(mac->accessibility().perform_action(after, "AXRaise"), ax_error::invalid_element);
}

TEST(SimulatedAccessibility, RemembersTheMessagingTimeOutPerElement) {
  auto mac = safari_mac();
  auto app = mac->accessibility().application_element(303);
  EXPECT_EQ(mac->accessibility().messaging_timeout_of(app), std::nullopt);
  EXPECT_EQ(mac->accessibility().set_messaging_timeout(app, 2.0), ax_error::success);
  EXPECT_EQ(mac->accessibility().messaging_timeout_of(app), 2.0);
  // The time-out set on the application does not carry over to its window, which still reports
  // none.
  EXPECT_EQ(mac->accessibility().messaging_timeout_of(child(*mac, app, 0)), std::nullopt);
  EXPECT_EQ(mac->accessibility().set_messaging_timeout(app, -1), ax_error::illegal_argument);
}

}  // namespace
}  // namespace olvy_os::platform
