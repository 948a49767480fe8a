/*
 * Pins the values that build_context() puts together: identity, main window, content policy,
 * updater, icons and access list. The context depends on the cloud address it is given, which
 * flows into the policy's connect sources and the updater's endpoint, so those tests build it with
 * and without one. The remaining tests cover the text rules beside it: which origins count as
 * local, which addresses go to the system's opener and which version strings parse.
 */
#include "context/app_context.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "context/deployment.hpp"
#include "context/origin.hpp"
#include "context/window_icon.hpp"

namespace olvy_os::context {
namespace {

// Decodes one unbroken piece of base64 and returns an empty string when OpenSSL refuses it. Four
// characters give three bytes, so a buffer as long as the text is always large enough. For "QQ=="
// the call reports 3 bytes, and the loop drops one for each "=" to leave "A".
std::string base64_decode(std::string_view text) {
  std::string out(text.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return {};
  out.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock keeps the zero bytes that stand for padding.
  while (text.ends_with('=')) {
    out.pop_back();
    text.remove_suffix(1);
  }
  return out;
}

TEST(Context, CarriesTheApplicationIdentity) {
  const AppContext ctx = build_context();
  EXPECT_EQ(ctx.identity.product_name, "Olvy OS");
  EXPECT_EQ(ctx.identity.version_text, "2.0.12");
  // The parsed version is compared apart from the text above, so a release has to change both.
  EXPECT_EQ(ctx.identity.version, (SemVer{2, 0, 12, {}, {}}));
  EXPECT_EQ(ctx.identity.identifier, "com.vezira.app");
  EXPECT_EQ(ctx.identity.package_name, "olvy-os");
}

TEST(Context, DeclaresTheMainWindowCentredWithItsMinimumSize) {
  const WindowConfig w = build_context().main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Olvy OS");
  EXPECT_EQ(w.width, 1440);
  EXPECT_EQ(w.height, 900);
  EXPECT_EQ(w.min_width, 1024);
  EXPECT_EQ(w.min_height, 680);
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.drag_drop_enabled);
  EXPECT_EQ(w.background_color, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(w.title_bar_style, TitleBarStyle::visible);
  // Only the length is pinned, so an edit that keeps 113 characters passes unnoticed.
  EXPECT_EQ(w.additional_browser_args.size(), 113u);
  // The lists hold bare values, so a failure does not say which flag was wrong.
  for (bool on : {w.resizable, w.maximizable, w.minimizable, w.closable, w.decorated, w.shadow,
                  w.visible, w.focused, w.focusable}) {
    EXPECT_TRUE(on);
  }
  for (bool off :
       {w.fullscreen, w.maximized, w.transparent, w.always_on_top, w.always_on_bottom,
        w.visible_on_all_workspaces, w.content_protected, w.skip_taskbar, w.hidden_title}) {
    EXPECT_FALSE(off);
  }
}

TEST(Context, LetsThePagesReachTheRunsCloud) {
  const AppContext given = build_context("http://127.0.0.1:41234");
  EXPECT_EQ(given.cloud_url, "http://127.0.0.1:41234");
  // The position is fixed: connect-src must stay the second directive, and at() throws if the list
  // is shorter.
  const auto& connect = given.policy.directives.at(1);
  ASSERT_EQ(connect.name, "connect-src");
  EXPECT_NE(std::ranges::find(connect.sources, "http://127.0.0.1:41234"), connect.sources.end());

  const AppContext defaulted = build_context();
  EXPECT_EQ(defaulted.cloud_url, default_cloud_url());
  auto header = csp::to_header_value(defaulted.policy);
  // The spaces on both sides make this match a whole source rather than the start of a longer
  // address. They also require another source to follow it in the header.
  EXPECT_NE(header.find(" " + default_cloud_url() + " "), std::string::npos) << header;
  EXPECT_EQ(csp::to_header_value(given.policy).find("127.0.0.1:8420"), std::string::npos);
}

// Unless the build names an address, the manifest comes from the run's cloud:
// a stand-in on a free port answers the check of the run that uses it.
TEST(Context, PointsTheUpdaterAtTheRunsCloud) {
  // An endpoint named by the build wins over the run's cloud, whatever address is given. The test
  // asks the build which case applies, so it holds for both kinds.
  const bool named = !deployment::updater_endpoint.empty();
  for (const auto& [given, expected] : std::vector<std::pair<std::string, std::string>>{
           {"http://127.0.0.1:41234", "http://127.0.0.1:41234/api/update/latest.json"},
           {"", default_cloud_url() + "/api/update/latest.json"},
       }) {
    const AppContext ctx = build_context(given);
    ASSERT_EQ(ctx.plugins.updater.endpoints.size(), 1u);
    EXPECT_EQ(ctx.plugins.updater.endpoints[0],
              named ? std::string(deployment::updater_endpoint) : expected)
        << given;
  }
  const AppContext ctx = build_context();
  EXPECT_TRUE(ctx.plugins.shell.open);
  auto json = to_json_value(ctx.plugins);
  // Pins the order of the keys as well as their values: shell before updater, and endpoints first
  // inside it.
  EXPECT_TRUE(json.dump().starts_with(R"({"shell":{"open":true},"updater":{"endpoints":[)"))
      << json.dump();
  EXPECT_EQ(json["updater"]["endpoints"], nlohmann::ordered_json(ctx.plugins.updater.endpoints));
  EXPECT_EQ(json["updater"]["pubkey"], ctx.plugins.updater.pubkey);
}

// A configured key that is not a minisign public-key file would make every
// update fail to verify; catch it in the build's tests instead.
TEST(Context, HoldsAnUpdaterKeyInMinisignPublicKeyForm) {
  // Binding to a plain member of a context returned by value keeps the whole temporary alive to
  // the end of the test. Reaching the key through a function that returns a reference would lose
  // that.
  const std::string& key = build_context().plugins.updater.pubkey;
  EXPECT_EQ(key.size(), 152u);
  // The key is wrapped twice: the configured text is base64 of a small file with two lines, and
  // the second line is base64 again.
  std::string file = base64_decode(key);
  ASSERT_TRUE(file.ends_with('\n')) << "not a key file";
  auto newline = file.find('\n');
  std::string comment = file.substr(0, newline);
  // Takes what lies between the two line feeds. For a file "ab\ncd\n" the size is 6 and the first
  // line feed is at 2, so substr(3, 2) gives "cd".
  std::string key_line = file.substr(newline + 1, file.size() - newline - 2);
  EXPECT_TRUE(comment.starts_with("untrusted comment: ")) << comment;
  std::string raw = base64_decode(key_line);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the Ed25519 key.
  ASSERT_EQ(raw.size(), 42u) << "the key line holds algorithm, key id and key";
  EXPECT_EQ(raw.substr(0, 2), "Ed");
}

TEST(Context, UsesTheInterfaceBuildFolderAndTheIcons) {
  const AppContext ctx = build_context();
  EXPECT_EQ(ctx.build.frontend_dist, "../dist");
  EXPECT_EQ(ctx.build.dev_url, "http://localhost:5173/");
  EXPECT_EQ(ctx.build.use_dev_server, deployment::use_dev_server);
  EXPECT_EQ(ctx.build.bundle_icons.size(), 5u);
  EXPECT_TRUE(ctx.flags.macos_private_api);
  EXPECT_FALSE(ctx.flags.inject_global_shell_object);
  EXPECT_EQ(ctx.policy.directives.size(), 13u);
  EXPECT_EQ(ctx.access.commands.size(), 117u);
  // Compares addresses: the context must point at the embedded table itself, not at a copy.
  EXPECT_EQ(ctx.assets, &asset_table::embedded_assets());
}

TEST(Context, ShipsAVisibleDefaultWindowIcon) {
  auto icon = default_window_icon();
  EXPECT_EQ(icon.size(), 4096u);
  // The icon is 32 by 32 pixels of 4 bytes, 4096 in all, with alpha last in each pixel. The centre
  // (16, 16) is pixel 528, so its alpha is byte 2115.
  auto alpha_at = [&](std::size_t x, std::size_t y) { return icon[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha_at(16, 16), 255) << "centre is opaque";
  EXPECT_EQ(alpha_at(0, 0), 0) << "corner is transparent";
}

TEST(Origin, TrustsOnlyTheAppOriginAndTheDevServerOfADevelopmentBuild) {
  struct Case {
    const char* origin;
    bool dev_server;
    bool local;
  };
  const Case cases[] = {
      {"olvy://localhost", false, true},
      {"olvy://localhost", true, true},
      {"http://localhost:5173", true, true},
      {"http://localhost:5173", false, false},
      {"olvy://localhost.evil.example", false, false},
      {"olvy://evil.example", false, false},
      {"https://localhost", false, false},
      {"http://127.0.0.1:8420", true, false},
      {"null", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_local_origin(c.origin, c.dev_server), c.local)
        << c.origin << (c.dev_server ? " (dev server on)" : "");
  }
  // The result has one slash after the host whether or not the path brings its own.
  EXPECT_EQ(app_url("index.html"), "olvy://localhost/index.html");
  EXPECT_EQ(app_url("/login"), "olvy://localhost/login");
}

// This overload takes the page's origin as text and works out for itself whether the page is
// local. The second call fails on the origin alone, the third on the command alone.
TEST(Context, DecidesPluginAccessFromTheOriginText) {
  const AppContext ctx = build_context();
  EXPECT_TRUE(
      is_plugin_command_allowed(ctx, "plugin:window|set_title", "main", "olvy://localhost"));
  EXPECT_FALSE(
      is_plugin_command_allowed(ctx, "plugin:window|set_title", "main", "https://evil.example"));
  EXPECT_FALSE(is_plugin_command_allowed(ctx, "plugin:fs|read_file", "main", "olvy://localhost"));
}

TEST(OpenerAllows, HandsOnlyWebMailAndTelephoneAddressesToTheSystem) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/page", true},
      {"http://example.com", true},
      {"mailto:someone@example.com", true},
      {"tel:5551234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"olvy://localhost/index.html", false},
      {"https://", false},
      {"https://a", false},
      {"https:///x", false},
      {"HTTPS://example.com", false},
      {"", false},
      {"https://x.test/\n-n", false},
      {"https://x.test/\tx", false},
      {"https://x.test/\x7f", false},
      {"https://x.test/ spaced", true},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_allows(c.address), c.allowed) << c.address;
  // The zero byte needs a string with an explicit length: 15 visible characters plus the zero make
  // 16. As a const char* in the table, the address would end before it.
  EXPECT_FALSE(opener_allows(std::string("https://x.test/\0", 16)));
}

TEST(Version, ParsesSemanticVersionsAndRejectsOthers) {
  struct Case {
    const char* text;
    std::optional<SemVer> parsed;
  };
  // The last two fields of SemVer are the pre-release and build labels, without their "-" or "+".
  // Exactly three numbers are required, none with a leading zero, and a "-" must be followed by a
  // label.
  const Case cases[] = {
      {"2.0.12", SemVer{2, 0, 12, {}, {}}},
      {"0.0.0", SemVer{0, 0, 0, {}, {}}},
      {"1.2.3-rc.1", SemVer{1, 2, 3, "rc.1", {}}},
      {"1.2.3+build.7", SemVer{1, 2, 3, {}, "build.7"}},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"1..3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_semver(c.text), c.parsed) << c.text;
}

}  // namespace
}  // namespace olvy_os::context
