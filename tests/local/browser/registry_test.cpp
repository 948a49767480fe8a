/*
 * Pins down how tab handles are made, looked up and listed, and how small JSON helpers read and
 * write them. Handles come from an owner and a manual clock, so the expected strings are exact;
 * lookups and lists run on a registry built by hand, with no browser behind it. A record pairs an
 * optional window id with tabs in order, and that order is what a resolved tab index counts.
 */
#include "local/browser/registry.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"

namespace olvy_os::local::browser {
namespace {

// The error text, or "<ok>" when there is none.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  // A success turns into text too, so a test that expects a failure compares one string and never
  // calls error() on a result that holds a value.
  return result ? std::string("<ok>") : result.error();
}

using namespace std::chrono_literals;

TEST(NewHandle, IsTheOwnersDigestPrefixAndTheClocksNanosecondsInHex) {
  // 1,700,000,000 s is 1.7e18 ns, which is 17979cfe362a0000 in hex. One nanosecond more therefore
  // changes just the last digit.
  platform::ManualClock clock(std::chrono::system_clock::time_point{1'700'000'000s});
  EXPECT_EQ(new_handle("", clock), "tab-e3b0c442-17979cfe362a0000");
  EXPECT_EQ(new_handle("juno", clock), "tab-a50128d5-17979cfe362a0000");
  clock.advance(1ns);
  EXPECT_EQ(new_handle("", clock), "tab-e3b0c442-17979cfe362a0001");

  platform::ManualClock before_epoch(std::chrono::system_clock::time_point{-5s});
  // A time before the epoch counts as zero; the negative count does not wrap to a huge hex number.
  EXPECT_EQ(new_handle("", before_epoch), "tab-e3b0c442-0");
}

std::unique_ptr<BrowserState> registry(
    std::initializer_list<std::pair<std::string, OwnerState>> owners) {
  auto state = std::make_unique<BrowserState>();
  for (const auto& [owner, record] : owners) state->owners[owner] = record;
  return state;
}

TEST(UnusedHandle, MovesOnPastHandlesMadeInTheSameTick) {
  platform::ManualClock clock(std::chrono::system_clock::time_point{1'700'000'000s});
  auto state = registry({{"",
                          {7,
                           {{"tab-e3b0c442-17979cfe362a0000", "about:blank"},
                            {"tab-e3b0c442-17979cfe362a0001", "https://a.test/"}}}},
                         {"juno", {std::nullopt, {}}}});
  // The clock stands still, so the first candidate ends in 0000; that and 0001 are taken, which
  // leaves 0002. The other owner's prefix differs, so its first candidate is free.
  EXPECT_EQ(unused_handle(*state, "", clock), "tab-e3b0c442-17979cfe362a0002");
  EXPECT_EQ(unused_handle(*state, "juno", clock), "tab-a50128d5-17979cfe362a0000");
}

TEST(Resolve, FindsAHandleInWhicheverOwnerHoldsIt) {
  auto state =
      registry({{"juno", {7, {{"tab-a", "https://a.test/"}, {"tab-b", "https://b.test/"}}}},
                {"", {9, {{"tab-c", "https://c.test/"}}}},
                {"gone", {std::nullopt, {}}}});
  struct Case {
    const char* handle;
    std::expected<std::tuple<std::string, std::int64_t, std::int64_t>, std::string> found;
  };
  // Tab indexes count from 1 within the owner's window: tab-b is second under window 7. Matching
  // is exact, so neither another case nor a bare prefix finds a tab.
  const Case cases[] = {
      {"tab-a", std::tuple{"juno", 7, 1}},
      {"tab-b", std::tuple{"juno", 7, 2}},
      {"tab-c", std::tuple{"", 9, 1}},
      {"TAB-A", std::unexpected(std::string(tab_gone))},
      {"tab-", std::unexpected(std::string(tab_gone))},
  };
  for (const auto& c : cases) {
    auto found = resolve(*state, c.handle);
    if (!c.found) {
      EXPECT_EQ(error_of(found), c.found.error()) << c.handle;
      continue;
    }
    ASSERT_TRUE(found.has_value()) << c.handle << ": " << found.error();
    EXPECT_EQ(std::tuple(found->owner, found->window, found->tab_index), *c.found) << c.handle;
  }
}

TEST(Resolve, WithoutAnyWindowSaysNoneIsOpen) {
  const std::string none = "No browser window is open yet — open a page first.";
  EXPECT_EQ(error_of(resolve(*registry({}), "tab-a")), none);
  // A handle left over in an owner whose window was cleared counts as none.
  auto cleared = registry({{"juno", {std::nullopt, {{"tab-a", "https://a.test/"}}}}});
  EXPECT_EQ(error_of(resolve(*cleared, "tab-a")), none);
}

TEST(ListTabsFor, OneOwnerOrEveryOwner) {
  auto state = registry({{"juno", {7, {{"tab-a", "https://a.test/"}}}},
                         {"", {9, {{"tab-c", "https://c.test/"}, {"tab-d", "about:blank"}}}}});
  EXPECT_EQ(list_tabs_for(*state, "juno"), (std::vector<TabEntry>{{"tab-a", "https://a.test/"}}));
  EXPECT_TRUE(list_tabs_for(*state, "nobody").empty());
  // An empty owner is also a key in this registry, yet asking for it lists all three tabs, the
  // same as asking with no owner.
  for (const auto& everyone : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto all = list_tabs_for(*state, everyone);
    ASSERT_EQ(all.size(), 3u);
    // Owners in map order, each owner's tabs in order.
    auto c = std::ranges::find(all, std::string("tab-c"), &TabEntry::handle);
    ASSERT_NE(c, all.end());
    ASSERT_NE(c + 1, all.end());
    EXPECT_EQ((c + 1)->handle, "tab-d");
  }
}

TEST(FieldStr, OnlyAStringCounts) {
  nlohmann::json object{{"name", "q"}, {"count", 5}, {"none", nullptr}, {"empty", ""}};
  EXPECT_EQ(field_str(object, "name"), "q");
  EXPECT_EQ(field_str(object, "count"), "");
  EXPECT_EQ(field_str(object, "none"), "");
  EXPECT_EQ(field_str(object, "missing"), "");
  // A lookup in something other than an object yields the empty text too, though the array holds
  // the very word.
  EXPECT_EQ(field_str(nlohmann::json::array({"name"}), "name"), "");
}

TEST(TabEntry, WritesHandleThenUrl) {
  nlohmann::ordered_json written = TabEntry{"tab-a", "https://a.test/"};
  EXPECT_EQ(written.dump(), R"({"handle":"tab-a","url":"https://a.test/"})");
}

}  // namespace
}  // namespace olvy_os::local::browser
