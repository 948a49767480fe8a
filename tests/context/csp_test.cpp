/*
 * Checks the content security policy both as data and as header text. default_policy builds an
 * ordered list of directives from the hosts, with_script_sources adds hashes and nonces to the
 * script rule, and to_header_value joins everything into one line. Source lists are compared
 * whole, so an extra, missing, repeated or moved source fails a test.
 */
#include "context/csp.hpp"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

namespace olvy_os::context::csp {
namespace {

const Hosts hosts{"app.test", "api.test", "http://127.0.0.1:41234"};

TEST(Policy, ListsThirteenDirectivesInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const auto& d : default_policy(hosts).directives) names.push_back(d.name);
  // The order matters to other tests here as well, since they reach connect-src by its position,
  // at(1).
  EXPECT_EQ(names,
            (std::vector<std::string>{"default-src", "connect-src", "script-src", "style-src",
                                      "img-src", "media-src", "font-src", "frame-src", "worker-src",
                                      "child-src", "object-src", "base-uri", "form-action"}));
}

TEST(Policy, NamesTheDeploymentHostsAndTheRunsCloud) {
  const Policy policy = default_policy(hosts);
  const Directive& connect = policy.directives.at(1);
  // Guards the fixed position above: if the directives move, the test stops here instead of
  // comparing another directive's sources.
  ASSERT_EQ(connect.name, "connect-src");
  // The run's cloud origin is listed once with its own scheme. Unlike the two host names, it gets
  // no websocket twin.
  const std::vector<std::string> expected = {"'self'",
                                             "ipc:",
                                             "http://ipc.localhost",
                                             "http://localhost:5173",
                                             "ws://localhost:5173",
                                             "http://127.0.0.1:41234",
                                             "http://127.0.0.1:8421",
                                             "https://app.test",
                                             "wss://app.test",
                                             "https://api.test",
                                             "wss://api.test",
                                             "https://*.livekit.cloud",
                                             "wss://*.livekit.cloud",
                                             "https://*.sentry.io",
                                             "https://api.stripe.com",
                                             "https://m.stripe.network",
                                             "https://q.stripe.com",
                                             "https://cdn.brandfetch.io"};
  EXPECT_EQ(connect.sources, expected);
}

TEST(Policy, PlaysMediaFromTheCloudAndTheVoiceServiceOnly) {
  struct Case {
    const char* label;
    std::string cloud_origin;
    std::vector<std::string> media;
  };
  const Case cases[] = {
      {"a stand-in",
       "http://127.0.0.1:9",
       {"'self'", "data:", "blob:", "http://127.0.0.1:9", "https://app.test", "https://api.test",
        "https://*.livekit.cloud"}},
      {"the vendor's cloud",
       "https://api.test",
       {"'self'", "data:", "blob:", "https://app.test", "https://api.test",
        "https://*.livekit.cloud"}},
      {"none",
       "",
       {"'self'", "data:", "blob:", "https://app.test", "https://api.test",
        "https://*.livekit.cloud"}},
  };
  for (const auto& c : cases) {
    const Policy policy = default_policy({"app.test", "api.test", c.cloud_origin});
    const auto it = std::ranges::find(policy.directives, "media-src", &Directive::name);
    // Stops before the iterator is dereferenced if the directive is absent.
    ASSERT_NE(it, policy.directives.end()) << c.label;
    EXPECT_EQ(it->sources, c.media) << c.label;
  }
}

TEST(Policy, ListsTheRunsCloudOnceWhenItIsTheCloudAppApi) {
  struct Case {
    const char* label;
    std::string cloud_origin;
    std::vector<std::string> cloud_sources;  // every connect-src source naming the cloud hosts
  };
  // The same three situations for connect-src, this time with the run's cloud equal to the app
  // host instead of the API host.
  const Case cases[] = {
      {"the vendor's cloud", "https://app.test", {"https://app.test", "wss://app.test"}},
      {"a stand-in",
       "http://127.0.0.1:9",
       {"http://127.0.0.1:9", "https://app.test", "wss://app.test"}},
      {"none", "", {"https://app.test", "wss://app.test"}},
  };
  for (const auto& c : cases) {
    const Policy policy = default_policy({"app.test", "api.test", c.cloud_origin});
    std::vector<std::string> named;
    for (const auto& source : policy.directives.at(1).sources) {
      if (source.find("app.test") != std::string::npos ||
          source.find("127.0.0.1:9") != std::string::npos)
        named.push_back(source);
    }
    EXPECT_EQ(named, c.cloud_sources) << c.label;
  }
}

TEST(Policy, WritesTheHeaderValueWithSemicolonsBetweenDirectives) {
  Policy policy{{{"default-src", {"'self'"}}, {"img-src", {"'self'", "data:"}}}};
  // Sources are parted by spaces and directives by a semicolon and a space, with nothing after the
  // last one.
  EXPECT_EQ(to_header_value(policy), "default-src 'self'; img-src 'self' data:");
  auto full = to_header_value(default_policy(hosts));
  EXPECT_TRUE(full.starts_with("default-src 'self'; connect-src 'self' ipc: ")) << full;
  EXPECT_TRUE(full.ends_with("; object-src 'none'; base-uri 'self'; form-action 'self'")) << full;
}

TEST(Policy, AppendsScriptSourcesAndKeepsSelfFirst) {
  const std::array<std::string_view, 2> extra = {"'sha256-a'", "'nonce-b'"};
  struct Case {
    const char* label;
    Policy policy;
    std::vector<std::string> script_src;
  };
  // 'self' ends up first and exactly once, whether it was there, was missing, or the whole
  // directive had to be created. It is needed in a created directive because browsers stop
  // applying default-src to scripts once script-src exists, and the app's own files would then be
  // blocked. Existing sources stay ahead of the added ones, which keep the order they were given
  // in.
  const Case cases[] = {
      {"with self",
       Policy{{{"script-src", {"'self'", "https://js.example"}}}},
       {"'self'", "https://js.example", "'sha256-a'", "'nonce-b'"}},
      {"without self",
       Policy{{{"script-src", {"https://js.example"}}}},
       {"'self'", "https://js.example", "'sha256-a'", "'nonce-b'"}},
      {"without the directive",
       Policy{{{"default-src", {"'self'"}}}},
       {"'self'", "'sha256-a'", "'nonce-b'"}},
  };
  for (const auto& c : cases) {
    auto out = with_script_sources(c.policy, extra);
    auto it = std::ranges::find(out.directives, "script-src", &Directive::name);
    ASSERT_NE(it, out.directives.end()) << c.label;
    EXPECT_EQ(it->sources, c.script_src) << c.label;
  }
}

TEST(Policy, LeavesOtherDirectivesAlone) {
  auto base = default_policy(hosts);
  const std::array<std::string_view, 1> extra = {"'sha256-a'"};
  auto out = with_script_sources(base, extra);
  // The default policy already has a script-src, so nothing may be added to the list. Equal
  // lengths also keep the index valid for both lists in the loop below.
  ASSERT_EQ(out.directives.size(), base.directives.size());
  for (std::size_t i = 0; i < base.directives.size(); ++i) {
    // The one directive that is meant to change is skipped, and the rest must match position by
    // position.
    if (base.directives[i].name == "script-src") continue;
    EXPECT_EQ(out.directives[i], base.directives[i]) << base.directives[i].name;
  }
}

}  // namespace
}  // namespace olvy_os::context::csp
