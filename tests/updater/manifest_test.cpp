/*
 * Checks how an update manifest is judged: which version counts as newer, which download is picked
 * for a platform and how malformed input is refused. The version tests compare parsed values
 * directly, while the others pass whole JSON documents to newer_release.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

namespace olvy_os::updater {
namespace {

using nlohmann::json;

TEST(Manifest, OrdersVersionsBySemanticPrecedence) {
  struct Case {
    std::string candidate;
    std::string current;
    bool newer;
  };
  // Numbers compare as numbers, so 10 beats 9 in the major version and rc.10 beats rc.9. A
  // pre-release ranks below its release, a shorter pre-release below its longer form, and build
  // metadata doesn't count.
  const Case cases[] = {
      {"2.0.13", "2.0.12", true},
      {"2.0.12", "2.0.12", false},
      {"2.0.11", "2.0.12", false},
      {"2.1.0", "2.0.99", true},
      {"10.0.0", "9.9.9", true},
      {"2.0.13-beta.1", "2.0.12", true},
      {"2.0.12-beta.1", "2.0.12", false},
      {"2.0.12", "2.0.12-rc.1", true},
      {"2.0.12-rc.2", "2.0.12-rc.1", true},
      {"2.0.12-rc.10", "2.0.12-rc.9", true},
      {"2.0.12-rc", "2.0.12-rc.1", false},
      {"2.0.12+build.5", "2.0.12", false},
  };
  for (const auto& c : cases) {
    auto candidate = context::parse_semver(c.candidate);
    auto current = context::parse_semver(c.current);
    ASSERT_TRUE(candidate && current) << c.candidate << " / " << c.current;
    EXPECT_EQ(is_newer(*candidate, *current), c.newer) << c.candidate << " over " << c.current;
  }
}

TEST(Manifest, ReadsTheReleaseForThisMachine) {
  const json manifest = {
      {"version", "v2.0.13"},
      {"notes", "fixes"},
      {"pub_date", "2026-12-01T10:00:00Z"},
      {"platforms",
       {{"linux-x86_64", {{"url", "https://x/a"}, {"signature", "c2ln"}}},
        {"darwin-aarch64", {{"url", "https://x/b"}, {"signature", "b3RoZXI="}}}}}};
  auto release = newer_release(manifest, context::version, "linux-x86_64");
  ASSERT_TRUE(release.has_value()) << release.error();
  // The result has two layers: the outer one tells success from error, the inner one whether there
  // is a release to offer.
  ASSERT_TRUE(release->has_value());
  // The manifest says "v2.0.13"; the leading "v" is dropped.
  EXPECT_EQ((*release)->version, "2.0.13");
  EXPECT_EQ((*release)->url, "https://x/a");
  EXPECT_EQ((*release)->signature, "c2ln");
  EXPECT_EQ((*release)->notes, "fixes");

  auto elsewhere = newer_release(manifest, context::version, "linux-riscv64");
  ASSERT_FALSE(elsewhere.has_value());
  EXPECT_EQ(elsewhere.error(), "Version 2.0.13 has no download for this machine (linux-riscv64).");
}

TEST(Manifest, RefusesAManifestOfTheWrongShape) {
  // In order: not an object, a version that is a number, one that is no version, no platforms, and
  // a platform entry without a signature. The one message covers them all, unlike a well-formed
  // manifest that merely lacks this machine.
  const json cases[] = {
      json::array(),
      {{"version", 3}},
      {{"version", "next"}},
      {{"version", "2.0.13"}},
      {{"version", "2.0.13"}, {"platforms", {{"linux-x86_64", {{"url", "https://x"}}}}}},
  };
  for (const auto& manifest : cases) {
    auto release = newer_release(manifest, context::version, "linux-x86_64");
    ASSERT_FALSE(release.has_value()) << manifest.dump();
    EXPECT_EQ(release.error(), "The update server's manifest is not in the expected form.");
  }
}

}  // namespace
}  // namespace olvy_os::updater
